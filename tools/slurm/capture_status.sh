#!/usr/bin/env bash
# How far a capture submitted by capture_submit.sh is: parts finished, running, waiting and
# failed, frames written, frames per second and the time left, and the join's state.
#
#   tools/slurm/capture_status.sh OUT.mp4|OUT.mkv
#
# Finished parts are read from the parts folder (a part is finished once its record is there);
# running and waiting ones from squeue. A part neither finished nor in the queue has failed (or
# was cancelled): its log in OUT.parts/logs says why. Exit code 0 once the video is written, 3
# while the work goes on, 1 when a part or the join failed.
set -euo pipefail

die() {
  echo "capture_status: $*" >&2
  exit 2
}
[[ $# -eq 1 ]] || die "give the video that capture_submit.sh was asked for"
out=$1
parts_folder=$out.parts
jobs=$parts_folder/jobs
[[ -f $jobs ]] || die "no capture was submitted for $out ($jobs is missing)"
field() { sed -n "s/^$1 //p" "$jobs"; }
array=$(field array) join=$(field join) parts=$(field parts) frames=$(field frames)
command -v squeue >/dev/null || die "Slurm's squeue is not on the PATH"

# Array tasks still in the queue, by state: "K STATE" lines (one per task with -r).
queue=$(squeue -h -r -j "$array" -o '%K %T' 2>/dev/null || true)
join_state=$(squeue -h -j "$join" -o '%T' 2>/dev/null || true)

last=$((parts - 1))
finished=0 running=0 waiting=0 failed_parts=()
for ((k = 0; k < parts; ++k)); do
  name=$(printf 'part-%0*d-of-%d' ${#last} "$k" "$parts")
  state=$(awk -v k="$k" '$1 == k { print $2 }' <<<"$queue")
  if [[ -e $parts_folder/$name.done && $state != RUNNING ]]; then
    finished=$((finished + 1))
  elif [[ $state == RUNNING || $state == COMPLETING ]]; then
    running=$((running + 1))
  elif [[ -n $state ]]; then
    waiting=$((waiting + 1))
  else
    failed_parts+=("$k")
  fi
done

# Frames written so far: the parts' pictures, without temporaries.
written=$(find "$parts_folder" -mindepth 2 -maxdepth 2 -path '*/part-*-of-*/*' -name '*.png' | wc -l)
# Since the first part started; a retried part's frames are counted once.
first_start=$(cat "$parts_folder"/logs/part-*.start 2>/dev/null | sort -n | head -1)
now=$(date +%s)
if [[ $finished -eq $parts ]]; then
  # Finished: the rate up to the last part's end, not up to now.
  now=$(stat -c %Y "$parts_folder"/part-*.done | sort -n | tail -1)
fi

echo "$out: $parts parts of $frames frames (job array $array, join job $join)"
echo "parts: $finished finished, $running running, $waiting waiting, ${#failed_parts[@]} failed"
if [[ -n $first_start && $written -gt 0 && $now -gt $first_start ]]; then
  awk -v w="$written" -v f="$frames" -v s="$((now - first_start))" -v r="$running" 'BEGIN {
    rate = w / s
    left = (f - w) / rate
    printf "frames: %d of %d (%.1f%%), %.2f frames/s", w, f, 100 * w / f, rate
    if (r > 0) printf " (%.2f per running part)", rate / r
    if (w < f) printf ", about %dh %02dm left at this rate", left / 3600, (left % 3600) / 60
    printf "\n"
  }'
else
  echo "frames: $written of $frames"
fi
for k in "${failed_parts[@]}"; do
  echo "part $k failed or was cancelled: see $parts_folder/logs/part-$k.log"
done

if [[ -n $join_state ]]; then
  echo "join: ${join_state,,}"
  exit 3
elif [[ -f $out && $out -nt $jobs ]]; then
  echo "join: done, $out written"
  exit 0
elif [[ ${#failed_parts[@]} -gt 0 || $finished -lt $parts ]]; then
  echo "join: did not run (a part failed); submit again to render the parts not finished"
  exit 1
else
  echo "join: failed: see $parts_folder/logs/join.log"
  exit 1
fi
