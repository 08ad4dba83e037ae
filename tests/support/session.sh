# Shell helpers for the tests that run the show's programs: sourced, never run. They drive the
# program under test, started in the background with its process id in $pid and its output in
# $log, through the X display with xdotool.

# Skips the test (exit code 77) without an X display or xdotool.
require_x_display() {
  if [[ -z "${DISPLAY:-}" ]] || ! command -v xdotool >/dev/null; then
    echo "no X display or no xdotool: skipped"
    exit 77
  fi
}

# Makes $log and clears $pid; whatever is still running at the end is killed and $log removed.
begin_session() {
  log=$(mktemp)
  pid=""
  trap 'rm -f "$log"; [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null' EXIT
}

fail() {
  echo "FAIL: $*"
  echo "--- program output:"
  cat "$log"
  exit 1
}

# Prints the id of the program's window named $1 once it is on screen (up to $2 seconds); else
# prints why not and returns 1. Only this program's windows count, and only mapped ones: other
# tests' hidden windows on the same display share the titles, and focus given to a window not
# yet on screen is refused.
find_window() {
  local id=""
  for _ in $(seq 1 $(($2 * 5))); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -n 1)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before a window named '$1' appeared"; return 1; }
    sleep 0.2
  done
  echo "no window named '$1'"
  return 1
}

focus_window() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }

# Waits until the title of window $1 is $2 (up to $3 seconds).
wait_title() {
  local deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    [[ "$(xdotool getwindowname "$1" 2>/dev/null)" == "$2" ]] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for the title '$2'"
    sleep 0.2
  done
  fail "the title is '$(xdotool getwindowname "$1")', expected '$2'"
}

# Waits up to $1 seconds for the program to end and checks that its exit code is $2.
expect_exit() {
  for _ in $(seq 1 $(($1 * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  wait "$pid"
  local code=$?
  pid=""
  [[ $code -eq $2 ]] || fail "exit code $code, expected $2"
}

# Ends the program at once, whatever it is doing.
kill_program() {
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  pid=""
}

# For a program run to its end: its exit code $2 must be 1 and its output $1 one line.
expect_one_line_failure() {
  [[ $2 -eq 1 ]] || { echo "FAIL: exit code $2, expected 1; output: $1"; exit 1; }
  [[ $(wc -l <<<"$1") -eq 1 ]] || { echo "FAIL: expected one line, got: $1"; exit 1; }
}
