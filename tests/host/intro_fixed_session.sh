#!/usr/bin/env bash
# End to end: starts build/intro_fixed on the X display, checks its window, presses the keys a
# viewer would and checks the titles and the exit code. Needs DISPLAY and xdotool (the test
# command runs everything under Xvfb); skipped (exit 77) without them.
set -u
program=${1:?path to intro_fixed}
source "$(dirname "$0")/../support/session.sh"
require_x_display
begin_session

SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$program" >"$log" 2>&1 &
pid=$!
wid=$(find_window "Vantor Intro V" 30) || fail "$wid"

geometry=$(xdotool getwindowgeometry "$wid")
grep -q "Position: 0,0" <<<"$geometry" || fail "window not at the top-left: $geometry"
grep -q "Geometry: 1024x768" <<<"$geometry" || fail "window not 1024x768: $geometry"

focus_window "$wid"
# Keys pressed while loading wait in the queue and take effect once the show runs.
xdotool key space
wait_title "$wid" "pause" 300
xdotool key space
wait_title "$wid" "Vantor Intro 5" 30
xdotool key r
# Holding Space repeats the key: every repeat flips the pause, and nothing breaks.
xdotool keydown space; sleep 1; xdotool keyup space
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended after the keys"
xdotool key Escape
expect_exit 10 0
echo "PASS: window, titles, keys and exit code"
