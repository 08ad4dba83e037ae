#!/usr/bin/env bash
# A request to stop (Ctrl-C, kill, hang-up; or two at once, as `timeout` sends them) in the
# middle of a capture: the capture stops after the frame in hand, exits with 130 and leaves a
# playable video whose sound is as long as its pictures under the name asked for (replacing an
# older video of that name), or only complete pictures; no temporary file stays behind. A capture killed outright
# leaves its temporaries, which the next capture to the same name removes. A long range keeps
# only the song's own samples on disk.
set -u
program=${1:?path to intro_capture}
command -v ffprobe >/dev/null || { echo "SKIP: ffprobe is not installed"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Headless: a hidden window on a shared X display would carry the show's title.
unset DISPLAY WAYLAND_DISPLAY
fail() { echo "FAIL: $*"; cat "$dir/log"; exit 1; }

# Starts a capture of the range (--from, --to) to output in the background and waits until it
# draws frames; sets pid. The song is rendered first, which takes minutes under a sanitizer on a
# loaded machine: the wait gives it ten minutes, and ends early when the capture draws or exits.
start_capture() {
  local from=$1 to=$2 output=$3
  "$program" --from "$from" --to "$to" --fps 30 --size 320x240 "$output" 2>"$dir/log" &
  pid=$!
  for _ in $(seq 1 6000); do
    grep -q "Rendering frames" "$dir/log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
}

# Lets a started capture run a moment, then sends the signal (twice with a second argument) and
# checks the exit code.
stop_capture() {
  local signal=$1
  sleep 2
  kill -"$signal" "$pid"
  [[ -n ${2:-} ]] && kill -"$signal" "$pid"
  wait "$pid"
  code=$?
  if [[ $code -eq 0 ]]; then
    echo "SKIP: the capture finished before SIG$signal"; exit 77
  fi
  [[ $code -eq 130 ]] || fail "SIG$signal: exit code $code, expected 130"
}

# A video cut short is readable, shorter than asked for, and its sound as long as its pictures.
check_cut_video() {
  local video=$1
  [[ -f $video ]] || fail "no video $video after the interrupt"
  probe() { ffprobe -v error -of csv=p=0 "$@" "$video"; }
  frames=$(probe -count_frames -select_streams v:0 -show_entries stream=nb_read_frames)
  local pictures sound
  pictures=$(probe -select_streams v:0 -show_entries stream=duration)
  sound=$(ffprobe -v error -select_streams a:0 -show_entries stream=duration:stream_tags=DURATION \
            -of default=nw=1:nk=1 "$video" | grep -v N/A | head -1 |
          awk -F: '{ print (NF == 3) ? $1 * 3600 + $2 * 60 + $3 : $1 }')
  [[ $pictures == N/A ]] && pictures=$(awk -v f="$frames" 'BEGIN { print f / 30 }')
  [[ $frames =~ ^[0-9]+$ ]] && (( frames > 0 && frames < 1800 )) ||
    fail "$video is not readable or not cut short: frames '$frames'"
  awk -v v="$pictures" -v s="$sound" 'BEGIN { d = v - s; if (d < 0) d = -d; exit !(d < 0.25) }' ||
    fail "$video: pictures last $pictures s but the sound $sound s"
}

echo "OLD VIDEO" >"$dir/clip.mp4"
start_capture 0 60 "$dir/clip.mp4"
stop_capture INT twice
check_cut_video "$dir/clip.mp4"
[[ -z $(find "$dir" -name '*.part*') ]] || fail "two requests left $(find "$dir" -name '*.part*')"

start_capture 0 60 "$dir/frames"
stop_capture TERM
pictures=$(find "$dir/frames" -name '*.png' | wc -l)
(( pictures > 0 )) || fail "no pictures after the interrupt"
last=$(find "$dir/frames" -name '*.png' | sort | tail -1)
ffprobe -v error "$last" >/dev/null 2>&1 || fail "the last picture $last is broken"

# An hour from just before the song's end: the sound track on disk holds the song's last
# 1.3 seconds, not an hour of silence.
start_capture 259 3600 "$dir/long.mkv"
sound_track=$(find "$dir" -name 'long.mkv.part-*-sound')
[[ -n $sound_track ]] || fail "no sound track while capturing"
bytes=$(stat -c %s "$sound_track")
(( bytes <= 44100 * 8 * 2 )) || fail "the sound track of a long range takes $bytes bytes"
stop_capture HUP
check_cut_video "$dir/long.mkv"
[[ -z $(find "$dir" -name '*.part*') ]] || fail "temporary files left: $(find "$dir" -name '*.part*')"

# Killed outright: the temporaries stay (ffmpeg, in its own process group, ends its file when its
# input closes); the next capture to the same name removes them as it starts.
start_capture 0 60 "$dir/killed.mkv"
sleep 1
kill -KILL "$pid"
wait "$pid" 2>/dev/null
killed=$pid
for _ in $(seq 1 100); do
  pgrep -f "killed.mkv.part-$killed" >/dev/null || break
  sleep 0.1
done
[[ -n $(find "$dir" -name "killed.mkv.part-$killed*") ]] || fail "SIGKILL left no temporary"
start_capture 0 60 "$dir/killed.mkv"
stale=$(find "$dir" -name "killed.mkv.part-$killed*")
stop_capture INT
[[ -z $stale ]] || fail "the next capture left the killed one's temporaries: $stale"
[[ -z $(find "$dir" -name '*.part*') ]] || fail "temporary files left: $(find "$dir" -name '*.part*')"
echo "PASS: $frames frames in the last video; $pictures whole pictures; a long range's sound track took $bytes bytes"
