#!/usr/bin/env bash
# Runs a Windows test program under Wine, for ctest (tests and their discovery).
# Once in a long while Wine gives up before the program is even loaded: in one CI run a test
# program ended with a failure after 20 ms, without a line of output. Wine takes over 200 ms
# to bring any program to its first line on these machines, so a failure that quick, with
# nothing printed, is Wine's and not the test's: the program is started once more, and a note
# says so with what Wine gave. Any other result is passed on as it is.
set -u
quick_ms=100
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

run() {
  local start=$(date +%s%N)
  wine "$@" >"$out" 2>"$err"
  code=$?
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
}

run "$@"
if ((code != 0 && elapsed_ms < quick_ms)) && [[ ! -s $out ]]; then
  echo "wine_test_run: Wine ended with code $code after $elapsed_ms ms before the program" \
    "printed anything; starting it once more. Wine said: $(tr '\n' ' ' <"$err")" >&2
  run "$@"
fi
cat "$out"
cat "$err" >&2
exit "$code"
