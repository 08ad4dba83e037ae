#!/usr/bin/env bash
# The Slurm scripts on a real one-node Slurm cluster that this test starts itself (munged,
# slurmctld and slurmd with a configuration in a temporary folder, two CPUs): bad submissions are
# refused before anything reaches the queue; a short anti-aliased capture submitted as an array
# of four parts, with one part's capture killed once, is retried by Slurm, joined, and gives the
# video of the same capture made on one machine. Everything started is stopped and removed.
set -u
program=${1:?path to intro_capture}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
submit=$source_dir/tools/slurm/capture_submit.sh
status=$source_dir/tools/slurm/capture_status.sh
for daemon in munged slurmctld slurmd sbatch ffmpeg; do
  command -v "$daemon" >/dev/null || { echo "SKIP: $daemon is not installed"; exit 77; }
done
# slurmd starts every job as its user, which needs root (CI and the build container are root).
[[ $(id -u) -eq 0 ]] || { echo "SKIP: starting slurmd needs root"; exit 77; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

# Slurm's own files in a temporary folder; the capture's on a path that is no node's own /tmp,
# as the submission demands: inside the build folder, where the test runs, or in the home folder
# when the checkout itself lies in such a folder (a clone in /tmp), with the program copied there.
slurm=$(mktemp -d)
case $PWD/ in
  /tmp/* | /var/tmp/* | /dev/shm/* | /run/*) out=$(mktemp -d "$HOME/capture_slurm.XXXXXX") ;;
  *) out=$(mktemp -d "$PWD/capture_slurm.XXXXXX") ;;
esac
case $program/ in
  /tmp/* | /var/tmp/* | /dev/shm/* | /run/*)
    cp "$program" "$out/intro_capture"
    program=$out/intro_capture ;;
esac
export SLURM_CONF=$slurm/slurm.conf
unset DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() {
  # Jobs first (their processes are slurmd's children), then the daemons, by their own ids.
  if [[ -f $slurm/slurmctld.pid ]] && [[ -n $(timeout 10 squeue -h 2>/dev/null) ]]; then
    timeout 20 scancel --quiet --user="$(id -un)" >/dev/null 2>&1
    for _ in $(seq 40); do
      [[ -z $(timeout 10 squeue -h 2>/dev/null) ]] && break
      sleep 0.25
    done
  fi
  for file in slurmd.pid slurmctld.pid munged.pid; do
    [[ -f $slurm/$file ]] && pids+=("$(cat "$slurm/$file")")
  done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$slurm" "$out"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
fail() {
  echo "FAIL: $*"
  for log in "$slurm"/*.log "$out"/*.parts/logs/*.log; do
    [[ -f $log ]] && { echo "--- $log"; tail -n 30 "$log"; }
  done
  exit 1
}

# Two free ports for the controller and the node daemon.
port_in_use() { grep -qi ":$(printf '%04X' "$1") " /proc/net/tcp /proc/net/tcp6 2>/dev/null; }
port=0
for _ in $(seq 20); do
  candidate=$((20000 + RANDOM % 30000))
  if ! port_in_use "$candidate" && ! port_in_use $((candidate + 1)); then port=$candidate; break; fi
done
[[ $port -ne 0 ]] || fail "no free ports"

mkdir -m 700 "$slurm/munge" && mkdir -m 755 "$slurm/socket" "$slurm/state" "$slurm/spool"
chmod 755 "$slurm"
head -c 1024 /dev/urandom >"$slurm/munge/munge.key" && chmod 400 "$slurm/munge/munge.key"
munged --key-file="$slurm/munge/munge.key" --socket="$slurm/socket/munge" \
  --pid-file="$slurm/munged.pid" --log-file="$slurm/munged.log" --seed-file="$slurm/munge/seed" ||
  fail "munged did not start"
node=$(hostname -s)
cluster=capture$$
cat >"$SLURM_CONF" <<CONF
ClusterName=$cluster
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
AuthInfo=socket=$slurm/socket/munge
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$slurm/state
SlurmdSpoolDir=$slurm/spool
SlurmctldPidFile=$slurm/slurmctld.pid
SlurmdPidFile=$slurm/slurmd.pid
SlurmctldLogFile=$slurm/slurmctld.log
SlurmdLogFile=$slurm/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerParameters=sched_interval=1
MpiDefault=none
ReturnToService=2
MailProg=/bin/true
NodeName=$node NodeAddr=127.0.0.1 CPUs=2 RealMemory=2000 State=UNKNOWN
PartitionName=capture Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -f "$SLURM_CONF" || fail "slurmctld did not start"
slurmd -f "$SLURM_CONF" || fail "slurmd did not start"
for _ in $(seq 60); do
  [[ $(sinfo -h -o %T 2>/dev/null) == idle ]] && break
  sleep 0.5
done
[[ $(sinfo -h -o %T 2>/dev/null) == idle ]] || fail "the node did not come up"

capture=(--from 0.5 --to 1.7 --fps 10 --size 64x48 --samples 4)

# Refused before submitting: each names the fault, exits 2 and leaves the queue empty.
mkdir "$out/nobin"
ln -s "$(command -v bash)" "$out/nobin/bash"
ln -s "$(command -v dirname)" "$out/nobin/dirname"
refusal() {  # SAYING COMMAND...
  local saying=$1 log=$out/refusal.log
  shift
  "$@" >"$log" 2>&1
  local code=$?
  [[ $code -eq 2 ]] || fail "exit code $code, not 2, for $*: $(cat "$log")"
  grep -qF -- "$saying" "$log" || fail "no '$saying' for $*: $(cat "$log")"
}
refusal "fewer than the 13 parts" "$submit" --program "$program" "${capture[@]}" --parts 13 "$out/a.mkv"
refusal "the show lasts 260.28 s" "$submit" --program "$program" --from 250 --to 261 --parts 2 "$out/a.mkv"
refusal "each machine has of its own" "$submit" --program "$program" "${capture[@]}" --parts 2 "$(mktemp -u /tmp/capture.XXXXXX.mkv)"
refusal "cannot write in the output folder" "$submit" --program "$program" "${capture[@]}" --parts 2 /proc/a.mkv
refusal "Slurm's sbatch is not on the PATH" env PATH="$out/nobin" "$submit" --program "$program" "${capture[@]}" --parts 2 "$out/a.mkv"
# On a cluster of more machines than this one, a local disk is no shared storage.
mkdir "$out/two_nodes"
printf '#!/bin/sh\necho %s; echo elsewhere\n' "$(hostname -s)" >"$out/two_nodes/sinfo"
chmod +x "$out/two_nodes/sinfo"
case $(stat -f -c %T "$out") in
  ext2/ext3 | xfs | btrfs | overlayfs | zfs)
    refusal "which the nodes elsewhere cannot reach" env PATH="$out/two_nodes:$PATH" \
      "$submit" --program "$program" "${capture[@]}" --parts 2 "$out/a.mkv" ;;
esac
[[ -z $(squeue -h) ]] || fail "a refused submission queued jobs: $(squeue)"
[[ ! -e $out/a.mkv.parts ]] || fail "a refused submission made its parts folder"

# The capture in four parts of three frames.
"$submit" --program "$program" "${capture[@]}" --parts 4 "$out/joined.mkv" >"$out/submit.log" 2>&1 ||
  fail "the submission failed: $(cat "$out/submit.log")"
grep -q "Submitted 4 of 4 parts of 12 frames as job array" "$out/submit.log" ||
  fail "the submission did not say what it submitted: $(cat "$out/submit.log")"
array=$(sed -n 's/^array //p' "$out/joined.mkv.parts/jobs")

# Kill the capture of the first part seen running, once: the part asks Slurm to queue it again,
# which holds a requeued job back two minutes; the test lets it start at once.
killed=""
for _ in $(seq 600); do
  for task in $(squeue -h -r -j "$array" -t RUNNING -o %K); do
    # An array task has a job id of its own, which listpids takes.
    id=$(scontrol show job "${array}_$task" 2>/dev/null | sed -n 's/^JobId=\([0-9]*\) .*/\1/p')
    [[ -n $id ]] || continue
    for pid in $(scontrol listpids "$id" 2>/dev/null | awk 'NR > 1 { print $1 }'); do
      if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == intro_capture ]]; then
        kill -KILL "$pid" && killed=$task
        break 3
      fi
    done
  done
  sleep 0.1
done
[[ -n $killed ]] || fail "no part's capture was seen running"
for _ in $(seq 100); do
  scontrol show job "${array}_$killed" | grep -q 'Restarts=1' && break
  sleep 0.2
done
scontrol show job "${array}_$killed" | grep -q 'Restarts=1' || fail "part $killed was not queued again"
scontrol update jobid="${array}_$killed" StartTime=now || fail "cannot start part $killed now"

code=3
for _ in $(seq 240); do
  "$status" "$out/joined.mkv" >"$out/status.log" 2>&1
  code=$?
  [[ $code -ne 3 ]] && break
  sleep 1
done
[[ $code -eq 0 ]] || fail "the capture did not finish (status exit code $code): $(cat "$out/status.log")"
grep -q "parts: 4 finished, 0 running, 0 waiting, 0 failed" "$out/status.log" ||
  fail "status: $(cat "$out/status.log")"
grep -q "frames: 12 of 12 (100.0%), [0-9.]* frames/s" "$out/status.log" ||
  fail "status: $(cat "$out/status.log")"
log=$out/joined.mkv.parts/logs/part-$killed.log
grep -q "attempt 2" "$log" || fail "part $killed ran once only: $(cat "$log")"
grep -q "failed with exit code 137; Slurm queues it again" "$log" || fail "$(cat "$log")"

# The joined video against the same capture on one machine: frames and sound decoded alike.
"$program" "${capture[@]}" "$out/one.mkv" >"$out/one.log" 2>&1 || fail "$(cat "$out/one.log")"
for video in one joined; do
  ffmpeg -v error -i "$out/$video.mkv" -map 0:v:0 -f rawvideo -pix_fmt rgb24 "$out/$video.rgb" \
    -map 0:a:0 -f f32le "$out/$video.f32" || fail "cannot decode $video.mkv"
done
[[ $(stat -c %s "$out/one.rgb") -eq $((12 * 64 * 48 * 3)) ]] || fail "one.mkv has not 12 frames"
cmp -s "$out/one.rgb" "$out/joined.rgb" || fail "the joined frames differ from one capture's"
cmp -s "$out/one.f32" "$out/joined.f32" || fail "the joined sound differs from one capture's"
echo "PASS: parts retried after a kill (part $killed), joined as one capture makes it"
