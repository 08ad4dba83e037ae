#!/usr/bin/env bash
# Without any display the show says what is missing on one line and exits with 1.
set -u
program=${1:?path to intro_fixed}
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$program" 2>&1)
code=$?
source "$(dirname "$0")/../support/session.sh"
expect_one_line_failure "$out" $code
grep -qi "display" <<<"$out" || { echo "FAIL: the message does not name the display: $out"; exit 1; }
echo "PASS: $out"
