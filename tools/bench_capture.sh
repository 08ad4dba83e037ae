#!/usr/bin/env bash
# Frames per second of intro_capture on this machine (one node of a cluster runs one capture at
# a time: the renderer's threads take its cores) for each sample count at 1024x768 and
# 1920x1080, drawing a few frames of a world. Start-up is not counted: the figure is the capture's
# own, from its first frame to its last written.
#
#   tools/bench_capture.sh [--frames N] [--at T] [--samples "1 4 9 16"] [--sizes "1024x768 1920x1080"]
#
# A part of P frames takes about P / (frames per second) on a node like this one.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=3 at=12 samples="1 4 9 16" sizes="1024x768 1920x1080"
while [[ $# -gt 0 ]]; do
  case $1 in
    --frames) frames=$2; shift 2 ;;
    --at) at=$2; shift 2 ;;
    --samples) samples=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    *) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
program=build/intro_capture
[[ -x $program ]] || { echo "bench_capture: build $program first (tools/build.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY

echo "intro_capture on $(hostname): $(nproc) cores; $frames frames from show time $at s at 10 fps"
printf '%-10s %7s %12s %10s %12s\n' size samples frames/s s/frame "x 1 sample"
for size in $sizes; do
  base=""
  for s in $samples; do
    rm -rf "$work/frames"
    to=$(awk -v a="$at" -v n="$frames" 'BEGIN { printf "%.1f", a + n / 10 }')
    line=$("$program" --from "$at" --to "$to" --fps 10 --size "$size" --samples "$s" \
      "$work/frames" 2>&1 | grep -E '^Wrote .* frames/s\)') ||
      { echo "bench_capture: the capture at $size, $s samples failed" >&2; exit 1; }
    rate=$(sed -n 's/.*(\([0-9.]*\) frames\/s)$/\1/p' <<<"$line")
    [[ -n $base ]] || base=$rate
    awk -v z="$size" -v s="$s" -v r="$rate" -v b="$base" \
      'BEGIN { printf "%-10s %7d %12.3f %10.2f %12.1f\n", z, s, r, 1 / r, b / r }'
  done
done
