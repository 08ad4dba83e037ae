#!/usr/bin/env bash
# Without any display the show says what is missing on one line and exits with 1.
set -u
program=${1:?path to intro_fixed}
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$program" 2>&1)
code=$?
[[ $code -eq 1 ]] || { echo "FAIL: exit code $code, expected 1; output: $out"; exit 1; }
[[ $(wc -l <<<"$out") -eq 1 ]] || { echo "FAIL: expected one line, got: $out"; exit 1; }
grep -qi "display" <<<"$out" || { echo "FAIL: the message does not name the display: $out"; exit 1; }
echo "PASS: $out"
