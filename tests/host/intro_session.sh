#!/usr/bin/env bash
# End to end: drives build/intro's setup dialog on the X display with the mouse and the keyboard
# and checks what follows: Close opens no window and exits with 0; Space on the focused Run opens
# the 1024x768 borderless window at the top-left; Escape closes the dialog and Enter runs; on a
# screen narrower than the dialog the dialog stays on the screen; 400x300 with Fullscreen
# unchecked opens a framed window with a 400x300 client area, and Escape then ends the program
# with 0. Needs DISPLAY and
# xdotool (the test command runs everything under Xvfb); skipped (exit 77) without them.
set -u
if [[ "${1:-}" == "--narrow" ]]; then
  # Run on a screen of its own, narrower than the dialog: the dialog, drawn smaller, lies wholly
  # on the screen, and Escape closes it.
  program=$2
  SDL_AUDIODRIVER=dummy "$program" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 150); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Intro Runner$' 2>/dev/null |
      head -n 1)
    [[ -n "$id" ]] && break
    sleep 0.2
  done
  [[ -n "$id" ]] || { echo "FAIL: no dialog on the narrow screen"; kill -9 "$pid"; exit 1; }
  geometry=$(xdotool getwindowgeometry "$id")
  read -r x y < <(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")
  read -r w h < <(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")
  if ((x + w > 320 || y + h > 240)); then
    echo "FAIL: the dialog leaves the 320x240 screen: $geometry"
    kill -9 "$pid"
    exit 1
  fi
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  xdotool key Escape
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { echo "FAIL: Escape did not close the dialog"; kill -9 "$pid"; exit 1; }
  wait "$pid" || { echo "FAIL: exit code $? after Escape"; exit 1; }
  exit 0
fi
program=${1:?path to intro}
source "$(dirname "$0")/../support/session.sh"
require_x_display
begin_session

start() {
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$program" >"$log" 2>&1 &
  pid=$!
}

# Learns where the dialog is and how big its dialog units are: the client area is 260 x 115
# units, a horizontal unit being a quarter and a vertical one an eighth of the font's base units.
open_dialog() {
  start
  dialog=$(find_window "Intro Runner" 30) || fail "$dialog"
  # A window can be on screen a moment before its controls take input (under Wine especially).
  sleep 0.5
  local geometry size
  geometry=$(xdotool getwindowgeometry "$dialog")
  size=$(sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p' <<<"$geometry")
  dialog_width=${size%x*}
  dialog_height=${size#*x}
  ((dialog_width % 65 == 0)) || fail "dialog width $dialog_width is not 260 units: $geometry"
  base_x=$((dialog_width / 65))
  base_y=$(((dialog_height * 8 + 57) / 115))
  local x=$(((20 * base_x + 2) / 4)) y=$(((40 * base_y + 4) / 8))
  grep -q "Position: $x,$y " <<<"$geometry" || fail "dialog not at ($x, $y) pixels: $geometry"
}

# Clicks at dialog units ($1, $2) of the dialog's client area.
click_units() {
  xdotool mousemove --window "$dialog" $((($1 * base_x + 2) / 4)) $((($2 * base_y + 4) / 8)) \
    click 1
  sleep 0.2
}

# 1. Close: no main window, exit code 0.
open_dialog
click_units 30 20  # 400x300 first: a choice made before Close changes nothing that shows
click_units 225 70  # Close
expect_exit 10 0
grep -q . "$log" && fail "Close printed something"
echo "ok: Close ends the program with 0 and no window"

# 2. Run at once with the keyboard: the focus starts on Run, Space presses it.
open_dialog
focus_window "$dialog"
xdotool key space
main=$(find_window "Vantor Intro V" 60) || fail "$main"
geometry=$(xdotool getwindowgeometry "$main")
grep -q "Position: 0,0 " <<<"$geometry" || fail "show window not at the top-left: $geometry"
grep -q "Geometry: 1024x768" <<<"$geometry" || fail "show window not 1024x768: $geometry"
[[ -z "$(xdotool search --all --pid "$pid" --name '^Intro Runner$' 2>/dev/null)" ]] ||
  fail "the dialog stayed"
kill_program
echo "ok: Run at once gives a borderless 1024x768 window at the top-left"

# 3. Escape closes the dialog; Enter on the focused Run runs.
open_dialog
focus_window "$dialog"
xdotool key Escape
expect_exit 10 0
echo "ok: Escape closes the dialog with 0"
open_dialog
focus_window "$dialog"
xdotool key Return
main=$(find_window "Vantor Intro V" 60) || fail "$main"
kill_program
echo "ok: Enter runs the show"

# 4. A screen narrower than the dialog (the Windows pass leaves it out: see tools/windows/test.sh).
if command -v xvfb-run >/dev/null && [[ -z "${INTRO_SESSION_SKIP_NARROW:-}" ]]; then
  xvfb-run -a -s "-screen 0 320x240x24" bash "$0" --narrow "$program" ||
    fail "the dialog on a narrow screen"
  echo "ok: on a narrow screen the dialog stays on it"
fi

# 5. 400x300, Fullscreen unchecked, Run: a framed window with a 400x300 client area.
open_dialog
click_units 30 20   # 400x300
click_units 215 102  # Fullscreen, which starts checked
click_units 225 15  # Run
main=$(find_window "Vantor Intro V" 60) || fail "$main"
geometry=$(xdotool getwindowgeometry "$main")
grep -q "Geometry: 400x300" <<<"$geometry" || fail "show window not 400x300: $geometry"
focus_window "$main"
xdotool key Escape
expect_exit 300 0
echo "PASS: the dialog's Close, Run, resolution and Fullscreen choices and the windows they give"
