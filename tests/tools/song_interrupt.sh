#!/usr/bin/env bash
# intro_song never destroys a good file: a request to stop (Ctrl-C, kill, hang-up, two of them at
# once as `timeout` sends), a kill it cannot handle, a full disk or an output it cannot create all
# leave the old file as it was and no temporary behind (a killed run's temporary is removed by the
# next run; a user's file that only looks like one stays), and a file it cannot create is refused
# before any rendering. Progress into a log comes as whole lines, never a terminal's redraws.
set -u
program=${1:?path to intro_song}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; [[ -f $dir/log ]] && cat "$dir/log"; exit 1; }

# The old file: anything recognisable will do, the tool never reads it.
head -c 100000 /dev/urandom >"$dir/good.wav"
reset_output() { cp "$dir/good.wav" "$dir/k.wav"; }
leftovers() { find "$dir" -name '*.part-*'; }

# Starts a render of k.wav in the background, waits until it has begun rendering.
start_render() {
  "$program" "$dir/k.wav" "$@" 2>"$dir/log" &
  pid=$!
  for _ in $(seq 1 100); do
    grep -q '%' "$dir/log" && break
    sleep 0.1
  done
  sleep 0.5
}

for signal in INT TERM HUP; do
  reset_output
  start_render
  kill -"$signal" "$pid"
  wait "$pid"
  code=$?
  [[ $code -eq 130 ]] || fail "SIG$signal: exit code $code, expected 130"
  cmp -s "$dir/k.wav" "$dir/good.wav" || fail "SIG$signal: the old file was changed"
  [[ -z $(leftovers) ]] || fail "SIG$signal left $(leftovers)"
done

# Two requests at once (the program, then its group, as `timeout` does) still clean up; the
# progress went to a file, so it holds lines only.
reset_output
start_render
kill -TERM "$pid"
kill -TERM "$pid"
wait "$pid"
code=$?
[[ $code -eq 130 ]] || fail "two requests: exit code $code, expected 130"
cmp -s "$dir/k.wav" "$dir/good.wav" || fail "two requests: the old file was changed"
[[ -z $(leftovers) ]] || fail "two requests left $(leftovers)"
! grep -q $'\r' "$dir/log" || fail "the progress bar redraws itself in a log"

# A kill leaves its temporary; the next run for the same file removes it (here as it starts).
reset_output
start_render
kill -KILL "$pid"
wait "$pid" 2>/dev/null
killed=$(leftovers)
echo "a user's file" >"$dir/k.wav.part-2024"
[[ $killed == "$dir/k.wav.part-$pid-"* && $killed != *$'\n'* ]] ||
  fail "after SIGKILL: expected k.wav.part-$pid-<seal>, found '$killed'"
cmp -s "$dir/k.wav" "$dir/good.wav" || fail "SIGKILL: the old file was changed"
start_render
kill -TERM "$pid"
wait "$pid"
[[ $(leftovers) == "$dir/k.wav.part-2024" ]] || fail "the next run left or removed: $(leftovers)"
rm "$dir/k.wav.part-2024"

# A full disk, as a file size limit of 10 MB (the signal for it ignored, so the writes fail).
reset_output
mkdir -p "$dir/stems"
(trap '' XFSZ; ulimit -f 10000; exec "$program" "$dir/k.wav" --stems "$dir/stems") 2>"$dir/log"
code=$?
[[ $code -eq 1 ]] || fail "full disk: exit code $code, expected 1"
grep -q "cannot write $dir/.*: File too large" "$dir/log" || fail "full disk: no reason given"
cmp -s "$dir/k.wav" "$dir/good.wav" || fail "full disk: the old file was changed"
[[ -z $(ls -A "$dir/stems") ]] || fail "full disk: stems left: $(ls "$dir/stems")"
[[ -z $(leftovers) ]] || fail "full disk left $(leftovers)"

# Outputs that cannot be created are refused before the song is rendered.
mkdir -p "$dir/taken.wav"
touch "$dir/plain"
cases=("$dir/missing/k.wav|No such file or directory" "$dir/taken.wav|Is a directory"
       "$dir/plain/k.wav|Not a directory")
for entry in "${cases[@]}"; do
  path=${entry%%|*}
  reason=${entry#*|}
  "$program" "$path" 2>"$dir/log"
  code=$?
  [[ $code -eq 1 ]] || fail "$path: exit code $code, expected 1"
  grep -qx "intro_song: cannot create $path: $reason" "$dir/log" || fail "$path: message"
  ! grep -q '%' "$dir/log" || fail "$path: refused only after rendering"
done
"$program" "$dir/k.wav" --stems "$dir/plain" 2>"$dir/log"
[[ $? -eq 1 ]] && grep -q "cannot create $dir/plain" "$dir/log" && ! grep -q '%' "$dir/log" ||
  fail "a stem folder that is a file"
echo "PASS: the old file survived every interruption and failure"
