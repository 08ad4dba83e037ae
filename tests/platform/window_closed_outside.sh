#!/usr/bin/env bash
# A window destroyed by another program (xdotool windowclose destroys it in the X server) ends
# the show as closing it would: an orderly shutdown, exit code 0, and no X error on the way.
# Every line the show prints on the way names it, whatever the libraries below it meet (no sound
# card, a display that cannot be opened). Needs DISPLAY and xdotool (the test command runs everything under Xvfb); skipped without them.
set -u
program=${1:?path to intro_fixed}
source "$(dirname "$0")/../support/session.sh"
require_x_display
begin_session

# The audio driver SDL picks by itself: on a machine without a sound card the ALSA library meets
# the failure first.
env -u SDL_AUDIODRIVER "$program" >"$log" 2>&1 &
pid=$!
wid=$(find_window "Vantor Intro V" 30) || fail "$wid"

# Space waits in the queue until loading is over; the title "pause" says the show runs.
focus_window "$wid"
xdotool key --window "$wid" space
wait_title "$wid" pause 300
sleep 0.5

xdotool windowclose "$wid"
expect_exit 15 0
grep -q "X Error" "$log" && fail "an X error was printed"
name=$(basename "$program")
grep -v "^$name: " "$log" && fail "lines without the program's name"
env -u WAYLAND_DISPLAY DISPLAY=:1234 XDG_RUNTIME_DIR= "$program" >"$log" 2>&1 && fail "ran without a display"
grep -q . "$log" || fail "no message without a display"
grep -v "^$name: " "$log" && fail "lines without the program's name (no display)"
echo "PASS: the window destroyed from outside closed the show with exit code 0"
