#!/usr/bin/env bash
# Builds everything and runs every test headless: under a virtual X server (Xvfb) with Mesa's
# software OpenGL; no GPU, display or sound card needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh test
bash tools/build.sh
export SDL_AUDIODRIVER=dummy
cd build
# -noreset: by default the X server resets whenever its last client leaves, and a test that
# connects during that reset fails; with tests starting and ending in parallel that happens.
exec xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" ctest --output-on-failure -j2 "$@"
