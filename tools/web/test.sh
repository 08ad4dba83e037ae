#!/usr/bin/env bash
# The web pass: builds the page (tools/web/build.sh), serves it on this machine, and drives
# Debian's Chromium headless through it (tests/web/web_pass.mjs): the setup screen, Run, a moving
# show with its song scheduled, Space, R and Escape, frames at fixed show times against the Linux
# build's intro_capture, and the page's song against intro_song's. No error may reach the
# browser's console.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)

bash tools/install_deps.sh web web-test
bash tools/web/build.sh
# The Linux build's programs give the references.
if [[ -f build/CMakeCache.txt ]]; then
  cmake --build build -j2 --target intro_capture intro_song >/dev/null
else
  bash tools/build.sh >/dev/null
fi

# The browser driver, pinned by tests/web/package-lock.json; Chromium is Debian's.
(cd tests/web && if ! npm ls --silent >/dev/null 2>&1; then
   npm ci --no-audit --no-fund --loglevel=error >/dev/null; fi)

check=$repo/build-web/check
rm -rf "$check"
mkdir -p "$check"
start=$SECONDS
for t in 12.5 28 170; do
  env -u DISPLAY -u WAYLAND_DISPLAY build/intro_capture --frame "$t" --fps 30 --size 160x120 \
    "$check/frame-$t.png" >/dev/null
done
build/intro_song "$check/song.wav" >/dev/null
echo "web: references from the Linux build ($((SECONDS - start)) s)" >&2

# A server on a free port of this machine only, for as long as the pass runs.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory build-web >"$check/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$check/server.log" | head -n 1)
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || { echo "web: the local server did not start" >&2; exit 1; }

start=$SECONDS
node tests/web/web_pass.mjs "http://127.0.0.1:$port/page/" "http://127.0.0.1:$port/test/" "$check"
echo "web: pass done ($((SECONDS - start)) s)" >&2
