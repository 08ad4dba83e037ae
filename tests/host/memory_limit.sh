#!/usr/bin/env bash
# Under an address-space limit (ulimit -v) too small for the show, the program says that memory
# is short and what the show needs, and exits with 1, before the driver is touched (which would
# otherwise crash or blame something else). Needs no display.
set -u
program=${1:?path to intro_fixed}
out=$(ulimit -v 500000 && SDL_AUDIODRIVER=dummy "$program" 2>&1)
code=$?
if grep -q "Sanitizer" <<<"$out"; then
  echo "a sanitizer's run-time needs more address space than the limit: skipped"
  exit 77
fi
source "$(dirname "$0")/../support/session.sh"
expect_one_line_failure "$out" $code
grep -q "start-up failed: memory is short: .* 489 MB (ulimit -v).* needs about [0-9]* MB" <<<"$out" ||
  { echo "FAIL: the message does not say that memory is short and what is needed: $out"; exit 1; }
echo "PASS: $out"
