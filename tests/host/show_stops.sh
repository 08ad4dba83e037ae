#!/usr/bin/env bash
# End to end: how build/intro_fixed ends on a request to stop. SIGINT, SIGTERM and SIGHUP during
# loading and SIGHUP while the show runs end it with 130; Escape during loading ends it with 0.
# Whatever arrives during loading ends the program there, before the loading bar is full.
# Needs DISPLAY and xdotool (the test command runs everything under Xvfb); skipped (exit 77)
# without them.
set -u
program=${1:?path to intro_fixed}
source "$(dirname "$0")/../support/session.sh"
require_x_display
begin_session

start() {
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} VANTOR_TIMING=1 "$program" >"$log" 2>&1 &
  pid=$!
}

# Waits until the program has printed the timing mark $1 (up to $2 seconds).
wait_mark() {
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "^\[timing\] $1 " "$log" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its '$1' mark"
    sleep 0.1
  done
  fail "no '$1' mark"
}

expect_loading_cut_short() {
  grep -q "^\[timing\] bar-full " "$log" && fail "$1 waited for the end of loading"
  return 0
}

for signal in INT TERM HUP; do
  start
  wait_mark window 60
  kill -s "$signal" "$pid"
  expect_exit 60 130
  expect_loading_cut_short "SIG$signal"
  echo "ok: SIG$signal during loading ends the show with 130"
done

start
wait_mark window 60
wid=$(xdotool search --all --pid "$pid" --name '^Vantor Intro V$' 2>/dev/null | head -n 1)
[[ -n "$wid" ]] || fail "no window"
focus_window "$wid"
xdotool key Escape
expect_exit 60 0
expect_loading_cut_short "Escape"
echo "ok: Escape during loading ends the show with 0"

start
wait_mark sound-started 300
kill -s HUP "$pid"
expect_exit 60 130
echo "PASS: requests to stop end the show with 130, also during loading; Escape with 0"
