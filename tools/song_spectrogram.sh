#!/bin/sh
# Draws the song's spectrogram with the scene starts marked, for a person to look at.
#
#   tools/song_spectrogram.sh OUT.png [SONG.wav]
#
# Without SONG.wav the song is rendered first with intro_song from the build directory
# ($INTRO_BUILD_DIR, default build/ beside this script's folder). Time runs left to right over the
# whole 260.284 seconds (one pixel column per 0.1 s), frequency bottom to top on a logarithmic
# scale from 20 Hz to 11 kHz; a yellow line marks where each of the seventeen scenes starts, labelled with
# its number and start time. Needs ffmpeg.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "Usage: $0 OUT.png [SONG.wav]" >&2
  exit 2
fi
out=$1
here=$(cd "$(dirname "$0")/.." && pwd)
build=${INTRO_BUILD_DIR:-$here/build}

song=${2:-}
cleanup=
if [ -z "$song" ]; then
  song=$(mktemp --suffix=.wav)
  cleanup=$song
  trap 'rm -f "$cleanup"' EXIT
  "$build/intro_song" "$song"
fi

duration=260.284          # seconds: 11,478,528 frames at 44,100 per second
width=2603                # one column per 0.1 s
height=512                # a power of two: the analysis window is twice the height
scene_starts="0 1 26 29.5 34.5 38 63 66.5 81.5 86.5 94.5 98 113 116.5 131.5 156.5 160"
font=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)

marks=
n=0
for start in $scene_starts; do
  x=$(awk -v t="$start" -v d="$duration" -v w="$width" 'BEGIN { printf "%d", t / d * w }')
  marks="$marks,drawbox=x=$x:y=0:w=2:h=ih:color=yellow@0.8:t=fill"
  if [ -n "$font" ]; then
    label=$(printf '%d %ss' "$n" "$start")
    marks="$marks,drawtext=fontfile=$font:text='$label':x=$x+4:y=6+mod($n\,2)*18:fontsize=14:fontcolor=white:box=1:boxcolor=black@0.6"
  fi
  n=$((n + 1))
done

# Mono at half the rate: the picture needs no stereo and nothing above 11 kHz, and the analysis
# runs many times faster.
ffmpeg -nostdin -hide_banner -loglevel error -y -i "$song" -lavfi \
  "aresample=22050,pan=mono|c0=0.5*c0+0.5*c1,showspectrumpic=s=${width}x${height}:legend=0:color=intensity:scale=log:fscale=log:start=20:stop=11025$marks" \
  -frames:v 1 "$out"
echo "wrote $out"
