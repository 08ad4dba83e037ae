#!/usr/bin/env bash
# One array task of a capture split in parts: task K renders part K (capture_submit.sh submits
# it). Arguments: intro_capture, the number of parts, the retries allowed, then intro_capture's
# range options and the parts folder.
#
# A task killed with its node or preempted is queued again by Slurm itself (--requeue). A part
# that fails on its own (a crash, a GPU that would not start) asks Slurm to queue it again, up to
# the retries allowed; the join's dependency (afterok) waits until every task has succeeded.
set -u
program=$1 count=$2 retries=$3
shift 3
part=${SLURM_ARRAY_TASK_ID:?not run as a Slurm array task}
restarts=${SLURM_RESTART_COUNT:-0}
parts_folder=${!#}
mkdir -p "$parts_folder/logs"
date +%s >"$parts_folder/logs/part-$part.start"
echo "part $part of $count on $(hostname), attempt $((restarts + 1)), $(date -u '+%F %T') UTC"
# No display on a compute node: the capture draws headless (the variable may come from the
# submitting shell).
unset DISPLAY
"$program" --part "$part/$count" "$@"
status=$?
# 2 is a bad command line, which no retry mends.
if [[ $status -ne 0 && $status -ne 2 && $restarts -lt $retries ]]; then
  echo "part $part failed with exit code $status; Slurm queues it again ($((restarts + 1)) of $retries retries)"
  scontrol requeue "${SLURM_ARRAY_JOB_ID}_${part}"
fi
exit $status
