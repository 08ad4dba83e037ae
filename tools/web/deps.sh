#!/usr/bin/env bash
# Builds the web build's one library, FreeType, for WebAssembly from Debian 12's own source
# package with Emscripten, into a cache folder outside the clone that later runs reuse.
#
# Emscripten's own ports of its libraries download their sources at build time, which does not
# work offline; the Debian source route is the same as the Windows build's (tools/windows/deps.sh).
# FreeType is built without zlib, bzip2, PNG, HarfBuzz and Brotli: the show renders one TrueType
# font, which needs none of them.
#
# Prints the install prefix on its last line of standard output. The prefix's name carries a key
# made from the recipe's number, the source version chosen and the compiler's version.
#
# Environment: VANTOR_WEB_CACHE  the cache folder (default ~/.cache/vantor-intro-web)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${VANTOR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantor-intro-web}
jobs=${VANTOR_WEB_JOBS:-2}

# The source package with the Debian version the recipe was written for; what is built is the
# archive's current revision of the same upstream release (tools/debian_sources.sh).
sources=("freetype 2.12.1+dfsg-5+deb12u4")
# Raise when the build steps below change what gets installed.
recipe=1

log() { echo "web deps: $*" >&2; }
source "$here/../debian_sources.sh"
resolved=$(current_debian_sources "${sources[@]}") || exit 1
mapfile -t sources <<<"$resolved"

key=$( { echo "recipe $recipe"; emcc --version 2>/dev/null | sed -n 1p; printf '%s\n' "${sources[@]}"; } |
       sha256sum | cut -c1-12)
prefix=$cache/deps-$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

log "building from ${sources[*]}"
work=$cache/work-$key
rm -rf "$work"
mkdir -p "$work" "$prefix"
unpack_debian_sources "$cache/downloads" "$work/src" "${sources[@]}"

start=$SECONDS
log "building freetype"
if ! { emcmake cmake -S "$work/src/freetype" -B "$work/build-freetype" -G Ninja \
         -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
         -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
         -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
       cmake --build "$work/build-freetype" -j "$jobs" &&
       cmake --install "$work/build-freetype"; } >"$work/freetype.log" 2>&1; then
  tail -n 60 "$work/freetype.log" >&2
  log "freetype failed (full log: $work/freetype.log)"
  exit 1
fi
log "freetype built in $((SECONDS - start)) s"

mkdir -p "$prefix/licenses"
cp "$work/src/freetype/docs/FTL.TXT" "$prefix/licenses/FreeType.txt"
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
