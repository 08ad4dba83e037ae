#!/usr/bin/env bash
# Builds the show and starts it: a 1024 x 768 borderless window at the screen's top-left, with
# sound. Escape quits, Space pauses the pictures, R goes back to the start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
exec ./build/intro_fixed
