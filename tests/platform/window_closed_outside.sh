#!/usr/bin/env bash
# A window destroyed by another program (xdotool windowclose destroys it in the X server) ends
# the show as closing it would: an orderly shutdown, exit code 0, and no X error on the way.
# Every line the show prints on the way names it, whatever the libraries below it meet (no sound
# card, a display that cannot be opened). Needs DISPLAY and xdotool (the test command runs everything under Xvfb); skipped without them.
set -u
program=${1:?path to intro_fixed}
if [[ -z "${DISPLAY:-}" ]] || ! command -v xdotool >/dev/null; then
  echo "no X display or no xdotool: skipped"
  exit 77
fi
log=$(mktemp)
trap 'rm -f "$log"; [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$log"; exit 1; }

# The audio driver SDL picks by itself: on a machine without a sound card the ALSA library meets
# the failure first.
env -u SDL_AUDIODRIVER "$program" >"$log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 1 150); do
  # Only once it is mapped: focus given to a window not yet on screen is refused.
  wid=$(xdotool search --onlyvisible --pid "$pid" --name '^Vantor Intro V$' 2>/dev/null |
    head -n 1)
  [[ -n "$wid" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
  sleep 0.2
done
[[ -n "$wid" ]] || fail "no window titled 'Vantor Intro V'"

# Space waits in the queue until loading is over; the title "pause" says the show runs.
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key --window "$wid" space
deadline=$((SECONDS + 300))
until [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == pause ]]; do
  ((SECONDS < deadline)) || fail "the show did not start"
  kill -0 "$pid" 2>/dev/null || fail "the program ended while loading"
  sleep 0.2
done
sleep 0.5

xdotool windowclose "$wid"
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program runs on after its window was destroyed"
wait "$pid"
code=$?
pid=""
[[ $code -eq 0 ]] || fail "exit code $code, expected 0"
grep -q "X Error" "$log" && fail "an X error was printed"
name=$(basename "$program")
grep -v "^$name: " "$log" && fail "lines without the program's name"
env -u WAYLAND_DISPLAY DISPLAY=:1234 XDG_RUNTIME_DIR= "$program" >"$log" 2>&1 && fail "ran without a display"
grep -q . "$log" || fail "no message without a display"
grep -v "^$name: " "$log" && fail "lines without the program's name (no display)"
echo "PASS: the window destroyed from outside closed the show with exit code 0"
