#!/usr/bin/env bash
# Capturing on a machine with a display: no window ever shows on the screen, the picture may be
# larger than the screen, and it is the very picture a headless capture makes. Needs an X
# display and xdotool (tools/test.sh runs the tests under Xvfb).
set -u
program=${1:?path to intro_capture}
if [[ -z ${DISPLAY:-} ]] || ! command -v xdotool >/dev/null; then
  echo "SKIP: no X display or no xdotool"; exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Wider and taller than the 1920 x 1200 screen of tools/test.sh.
size=2400x1500
"$program" --frame 1.5 --fps 10 --size $size "$dir/display.png" 2>"$dir/log" &
pid=$!
shown=""
while kill -0 "$pid" 2>/dev/null; do
  shown+=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)
  sleep 0.05
done
wait "$pid"
code=$?
[[ $code -eq 0 ]] || { echo "FAIL: exit code $code"; cat "$dir/log"; exit 1; }
[[ -z $shown ]] || { echo "FAIL: a window showed on the screen: $shown"; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY "$program" --frame 1.5 --fps 10 --size $size \
  "$dir/headless.png" 2>"$dir/log" || { echo "FAIL: headless run"; cat "$dir/log"; exit 1; }
cmp -s "$dir/display.png" "$dir/headless.png" ||
  { echo "FAIL: the pictures with and without a display differ"; exit 1; }
echo "PASS: $size captured beside the display without showing a window, as headless"
