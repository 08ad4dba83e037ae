#!/usr/bin/env bash
# An interrupt (Ctrl-C) in the middle of a capture: the capture stops after the frame in hand,
# exits with 130 and leaves a playable video whose sound is as long as its pictures, or only
# complete pictures; no temporary file stays behind.
set -u
program=${1:?path to intro_capture}
command -v ffprobe >/dev/null || { echo "SKIP: ffprobe is not installed"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Headless: a hidden window on a shared X display would carry the show's title.
unset DISPLAY WAYLAND_DISPLAY

# Starts a capture, waits until it draws frames, lets it run a moment, interrupts it.
interrupt_capture() {
  local output=$1
  "$program" --from 0 --to 60 --fps 30 --size 320x240 "$output" 2>"$dir/log" &
  local pid=$!
  for _ in $(seq 1 600); do
    grep -q "Rendering frames" "$dir/log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 2
  kill -INT "$pid"
  wait "$pid"
  code=$?
  if [[ $code -eq 0 ]]; then
    echo "SKIP: the capture finished before the interrupt"; exit 77
  fi
  [[ $code -eq 130 ]] || { echo "FAIL: exit code $code, expected 130"; cat "$dir/log"; exit 1; }
}

interrupt_capture "$dir/clip.mp4"
[[ -f $dir/clip.mp4 ]] || { echo "FAIL: no video after the interrupt"; cat "$dir/log"; exit 1; }
probe() { ffprobe -v error -of csv=p=0 "$@" "$dir/clip.mp4"; }
frames=$(probe -count_frames -select_streams v:0 -show_entries stream=nb_read_frames)
video=$(probe -select_streams v:0 -show_entries stream=duration)
sound=$(probe -select_streams a:0 -show_entries stream=duration)
[[ $frames =~ ^[0-9]+$ ]] && (( frames > 0 && frames < 1800 )) ||
  { echo "FAIL: the video is not readable or not cut short: frames '$frames'"; exit 1; }
awk -v v="$video" -v s="$sound" 'BEGIN { d = v - s; if (d < 0) d = -d; exit !(d < 0.25) }' ||
  { echo "FAIL: pictures last $video s but the sound $sound s"; exit 1; }

interrupt_capture "$dir/frames"
pictures=$(find "$dir/frames" -name '*.png' | wc -l)
(( pictures > 0 )) || { echo "FAIL: no pictures after the interrupt"; exit 1; }
last=$(find "$dir/frames" -name '*.png' | sort | tail -1)
ffprobe -v error "$last" >/dev/null 2>&1 ||
  { echo "FAIL: the last picture $last is broken"; exit 1; }

leftovers=$(find "$dir" -name '*.part*')
[[ -z $leftovers ]] || { echo "FAIL: temporary files left: $leftovers"; exit 1; }
echo "PASS: $frames frames with $sound s of sound; $pictures whole pictures"
