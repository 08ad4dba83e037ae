#!/usr/bin/env bash
# Submits a capture of the show to a Slurm cluster: one job array task per part of the range,
# each rendering its frames into OUT.parts/ on shared storage, and a join that waits for all of
# them (afterok) and writes OUT. Every check is made before anything is submitted.
#
#   tools/slurm/capture_submit.sh --from A --to B --parts N [--size WxH] [--fps F] [--samples S]
#       [--program PATH] [--retries R] [--assume-shared] [-- SBATCH_OPTIONS...] OUT.mp4|OUT.mkv
#
# SBATCH_OPTIONS go to every sbatch call (partition, account, --time, --mem, ...). Submitted
# again with the same settings, it renders only the parts that are not finished.
# tools/slurm/capture_status.sh OUT shows how far it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

usage() {
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
die() {
  echo "capture_submit: $*" >&2
  exit 2
}

program=$here/../../build/intro_capture
retries=3
assume_shared=0
parts=""
capture_options=()
out=""
sbatch_options=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --from | --to | --size | --fps | --samples)
      [[ $# -ge 2 ]] || die "$1 needs a value"
      capture_options+=("$1" "$2")
      shift 2
      ;;
    --parts) parts=${2:-}; shift 2 || die "--parts needs a value" ;;
    --program) program=${2:-}; shift 2 || die "--program needs a value" ;;
    --retries) retries=${2:-}; shift 2 || die "--retries needs a value" ;;
    --assume-shared) assume_shared=1; shift ;;
    -h | --help) usage ;;
    --) shift; sbatch_options=("$@"); break ;;
    -*) die "unknown option $1" ;;
    *) [[ -z $out ]] || die "more than one output given: '$out' and '$1'"; out=$1; shift ;;
  esac
done

[[ -n $out ]] || die "no output given: name the video last (OUT.mp4 or OUT.mkv)"
[[ $out == *.mp4 || $out == *.mkv ]] || die "the output is a .mp4 or .mkv video, not '$out'"
[[ $parts =~ ^[1-9][0-9]*$ ]] || die "--parts takes the number of parts, 1 or more, not '$parts'"
[[ $retries =~ ^[0-9]+$ ]] || die "--retries takes a whole number, not '$retries'"

# Slurm's own commands first: without them nothing else matters.
for command in sbatch squeue scontrol sinfo; do
  command -v "$command" >/dev/null ||
    die "Slurm's $command is not on the PATH: run this where Slurm jobs are submitted"
done

[[ -x $program && -f $program ]] ||
  die "no intro_capture at $program: build it (tools/build.sh) or give --program PATH"
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

out_folder=$(dirname "$out")
[[ -d $out_folder ]] || die "the output's folder $out_folder does not exist"
out=$(cd "$out_folder" && pwd)/$(basename "$out")
out_folder=$(dirname "$out")
parts_folder=$out.parts

# Every node must reach the program and write the parts: a folder that is each machine's own
# (a node's /tmp) or a local disk on a cluster of other machines is refused.
this_host=$(hostname -s)
other_nodes=$(sinfo -h -N -o '%N' 2>/dev/null | sort -u | grep -vx "$this_host" || true)
check_shared() {  # PATH WHAT
  local path=$1 what=$2 type
  case $path/ in
    /tmp/* | /var/tmp/* | /dev/shm/* | /run/*)
      die "$what $path is in a folder each machine has of its own; give a path on shared storage" ;;
  esac
  [[ $assume_shared -eq 1 || -z $other_nodes ]] && return 0
  type=$(stat -f -c %T "$path")
  case $type in
    ext2/ext3 | ext4 | xfs | btrfs | tmpfs | overlayfs | zfs | f2fs | ramfs | vfat | msdos)
      die "$what $path is on a local disk ($type) of $this_host, which the nodes $(echo $other_nodes | tr '\n' ' ')cannot reach; give a path on shared storage (or --assume-shared when it is exported to every node)" ;;
  esac
}
check_shared "$out_folder" "the output folder"
check_shared "$(dirname "$program")" "the program's folder"
probe=$(mktemp "$out_folder/.capture_submit.XXXXXX" 2>/dev/null) ||
  die "cannot write in the output folder $out_folder"
rm -f "$probe"

# The capture tool checks the line itself (range within the show, no more parts than frames,
# samples, size) and says what part 0 would write: the record every part of it agrees on.
plan=$("$program" "${capture_options[@]}" --part "0/$parts" --plan "$parts_folder") ||
  die "intro_capture refused the capture (above); nothing was submitted"
frames=$(sed -n 's/.* of the range.s \([0-9]*\)).*/\1/p' <<<"$plan")
settings=$(grep -E '^(range|size|fps|samples) ' <<<"$plan")

# Parts already in the folder must be this capture's; those finished are not rendered again.
todo=()
if [[ -d $parts_folder ]]; then
  for record in "$parts_folder"/part-*.done; do
    [[ -e $record ]] || continue
    if [[ $(grep -E '^(range|size|fps|samples) ' "$record") != "$settings" ||
          $(sed -n 's/^part [0-9]* //p' "$record") != "$parts" ]]; then
      die "$parts_folder holds parts of another capture ($(basename "$record")); remove it or name another output"
    fi
  done
fi
last=$((parts - 1))
for ((k = 0; k < parts; ++k)); do
  # The part's name as intro_capture gives it: part-K-of-N, K as wide as N - 1.
  [[ -e $parts_folder/$(printf 'part-%0*d-of-%d' ${#last} "$k" "$parts").done ]] || todo+=("$k")
done
[[ ${#todo[@]} -gt 0 ]] || die "every part in $parts_folder is finished: join them with '$program --join $parts_folder $out'"

mkdir -p "$parts_folder/logs"
indices=$(IFS=,; echo "${todo[*]}")
array=$(sbatch --parsable --array="$indices" --requeue --open-mode=append \
  --job-name=capture-parts --output="$parts_folder/logs/part-%a.log" "${sbatch_options[@]}" \
  "$here/capture_part.sbatch" "$program" "$parts" "$retries" "${capture_options[@]}" \
  "$parts_folder")
array=${array%%;*}
join=$(sbatch --parsable --dependency="afterok:$array" --kill-on-invalid-dep=yes \
  --job-name=capture-join --output="$parts_folder/logs/join.log" "${sbatch_options[@]}" \
  "$here/capture_join.sbatch" "$program" "$parts_folder" "$out")
join=${join%%;*}
cat >"$parts_folder/jobs" <<JOBS
array $array
join $join
parts $parts
frames $frames
submitted $(date +%s)
output $out
JOBS
echo "Submitted ${#todo[@]} of $parts parts of $frames frames as job array $array (tasks $indices),"
echo "and the join into $out as job $join once all have succeeded."
echo "Parts and logs: $parts_folder"
echo "Progress: $here/capture_status.sh $out"
