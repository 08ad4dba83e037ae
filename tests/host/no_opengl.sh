#!/usr/bin/env bash
# Without OpenGL 4.5 (Mesa told to offer 3.3 only, as a virtual machine's driver would) the show
# says so on one line, with what to do about it, and exits with 1: promptly, even though the
# song's render thread and the shader compiles were already running.
set -u
program=${1:?path to intro_fixed}
if [[ -z "${DISPLAY:-}" ]]; then
  echo "no X display: skipped"
  exit 77
fi
out=$(MESA_GL_VERSION_OVERRIDE=3.3 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
  timeout 120 "$program" 2>&1)
code=$?
[[ $code -ne 124 ]] || { echo "FAIL: still running after 120 s; output: $out"; exit 1; }
source "$(dirname "$0")/../support/session.sh"
expect_one_line_failure "$out" $code
grep -q "OpenGL 4\.5" <<<"$out" ||
  { echo "FAIL: the message does not name OpenGL 4.5: $out"; exit 1; }
grep -qi "install" <<<"$out" || { echo "FAIL: the message gives no advice: $out"; exit 1; }
echo "PASS: $out"
