#!/usr/bin/env bash
# Builds the show and starts it: a 1024 x 768 borderless window at the screen's top-left, with
# sound. Escape quits, Space pauses the pictures, R goes back to the start.
# On a machine without a display it says so and renders a short preview video instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  # Small enough to finish within a few minutes on two cores without a GPU.
  echo "run: there is no display here (DISPLAY and WAYLAND_DISPLAY are unset), so the show" \
       "cannot open its window; rendering a preview video of its first 30 seconds instead" \
       "(320x240, 30 fps, with the song)." >&2
  ./build/intro_capture --from 0 --to 30 --size 320x240 --fps 30 build/preview.mp4
  echo "run: the preview is in $(pwd)/build/preview.mp4"
  echo "run: the whole show (4 min 20 s) as a video, half an hour to an hour without a GPU:" \
       "./build/intro_capture --from 0 --to 261 --size 1280x720 --fps 30 show.mp4"
  exit 0
fi
exec ./build/intro_fixed
