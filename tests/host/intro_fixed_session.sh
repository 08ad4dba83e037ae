#!/usr/bin/env bash
# End to end: starts build/intro_fixed on the X display, checks its window, presses the keys a
# viewer would and checks the titles and the exit code. Needs DISPLAY and xdotool (the test
# command runs everything under Xvfb); skipped (exit 77) without them.
set -u
program=${1:?path to intro_fixed}
if [[ -z "${DISPLAY:-}" ]] || ! command -v xdotool >/dev/null; then
  echo "no X display or no xdotool: skipped"
  exit 77
fi
log=$(mktemp)
trap 'rm -f "$log"; [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null' EXIT

fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$log"; exit 1; }

# Waits until the window's title is $1 (up to $2 seconds).
wait_title() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    [[ "$(xdotool getwindowname "$wid" 2>/dev/null)" == "$1" ]] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for title '$1'"
    sleep 0.2
  done
  fail "title is '$(xdotool getwindowname "$wid")', expected '$1'"
}

SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$program" >"$log" 2>&1 &
pid=$!

wid=""
for _ in $(seq 1 150); do
  # Only this program's window, once it is mapped: other tests' hidden windows on the same
  # display share the title, and focus given to a window not yet on screen is refused.
  wid=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Vantor Intro V$' 2>/dev/null |
    head -n 1)
  [[ -n "$wid" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
  sleep 0.2
done
[[ -n "$wid" ]] || fail "no window titled 'Vantor Intro V'"

geometry=$(xdotool getwindowgeometry "$wid")
grep -q "Position: 0,0" <<<"$geometry" || fail "window not at the top-left: $geometry"
grep -q "Geometry: 1024x768" <<<"$geometry" || fail "window not 1024x768: $geometry"

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
# Keys pressed while loading wait in the queue and take effect once the show runs.
xdotool key space
wait_title "pause" 300
xdotool key space
wait_title "Vantor Intro 5" 30
xdotool key r
# Holding Space repeats the key: every repeat flips the pause, and nothing breaks.
xdotool keydown space; sleep 1; xdotool keyup space
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended after the keys"
xdotool key Escape
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Escape did not end the program"
wait "$pid"
code=$?
pid=""
[[ $code -eq 0 ]] || fail "exit code $code after Escape"
echo "PASS: window, titles, keys and exit code"
