#!/usr/bin/env bash
# Builds the show's dependencies for 64-bit Windows (MinGW-w64) from Debian 12's own source
# packages, into a cache folder outside the clone that later runs reuse.
#
# Debian ships only zlib for MinGW; SDL2, SPIRV-Cross, FreeType, libepoxy, GoogleTest and the
# shaderc stack (SPIRV-Tools, glslang, shaderc) are built here, each with only the parts the show
# needs: no tests, examples, tools or documentation. SDL2 and libepoxy become DLLs (shipped beside
# the programs); everything else is static.
#
# Prints the install prefix on its last line of standard output. The prefix's name carries a key
# made from the recipe's number, the source versions chosen and the cross-compiler settings, so a
# changed recipe or a new revision in the archive builds afresh beside the old.
#
# Environment: VANTOR_WIN_CACHE  the cache folder (default ~/.cache/vantor-intro-windows)
#              WINEPREFIX        must be set: meson runs its sanity checks under Wine
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${VANTOR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantor-intro-windows}
jobs=${VANTOR_WIN_JOBS:-2}
: "${WINEPREFIX:?deps.sh: export WINEPREFIX first (meson runs Windows programs under Wine)}"

# Source packages, each with the Debian version the recipe was written for; what is built is the
# archive's current revision of the same upstream release (tools/debian_sources.sh).
sources=(
  "libsdl2 2.26.5+dfsg-1"
  "spirv-cross 2021.01.15+1.3.239.0-1"
  "freetype 2.12.1+dfsg-5+deb12u4"
  "libepoxy 1.5.10-1"
  "googletest 1.12.1-0.2"
  "spirv-tools 2023.1-2"
  "glslang 12.0.0-2"
  "shaderc 2023.2-1"
)

# Raise when the build steps below change what gets installed.
recipe=3

log() { echo "windows deps: $*" >&2; }
source "$here/../debian_sources.sh"
resolved=$(current_debian_sources "${sources[@]}") || exit 1
mapfile -t sources <<<"$resolved"

key=$( { echo "recipe $recipe"; cat "$here/mingw-w64-x86_64.cmake" "$here/meson-cross.ini";
         printf '%s\n' "${sources[@]}"; } | sha256sum | cut -c1-12)
prefix=$cache/deps-$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

log "building from ${sources[*]}"
downloads=$cache/downloads
work=$cache/work-$key
# A run that was stopped keeps the libraries it had finished (each leaves a stamp in the prefix).
rm -rf "$work"
mkdir -p "$downloads" "$work" "$prefix"
done_already() { [[ -f $prefix/.built-$1 ]] && log "$1 already built"; }

# --- Sources ---------------------------------------------------------------------------------
unpack_debian_sources "$downloads" "$work/src" "${sources[@]}"
src=$work/src

# --- Builds ----------------------------------------------------------------------------------
cmake_common=(
  -G Ninja
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_TESTING=OFF
)
if command -v ccache >/dev/null; then
  cmake_common+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# run_step NAME COMMAND...: runs one library's build, keeping its output in a log that is shown
# only when it fails, and leaves a stamp when it succeeds.
run_step() {
  local name=$1
  shift
  done_already "$name" && return 0
  local start=$SECONDS logfile=$work/$name.log
  log "building $name"
  if ! "$@" >"$logfile" 2>&1; then
    tail -n 60 "$logfile" >&2
    log "$name failed (full log: $logfile)"
    exit 1
  fi
  touch "$prefix/.built-$name"
  log "$name built in $((SECONDS - start)) s"
}

# cmake_project NAME SOURCE_DIR [cmake options...]: configures, builds and installs one project.
cmake_project() {
  local name=$1 dir=$2
  shift 2
  cmake -S "$dir" -B "$work/build-$name" "${cmake_common[@]}" "$@" &&
    cmake --build "$work/build-$name" -j "$jobs" &&
    cmake --install "$work/build-$name"
}

run_step sdl2 cmake_project sdl2 "$src/libsdl2" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_VULKAN=OFF

run_step spirv-cross cmake_project spirv-cross "$src/spirv-cross" \
  -DSPIRV_CROSS_SHARED=OFF -DSPIRV_CROSS_STATIC=ON -DSPIRV_CROSS_CLI=OFF \
  -DSPIRV_CROSS_ENABLE_TESTS=OFF -DSPIRV_CROSS_ENABLE_C_API=ON -DSPIRV_CROSS_ENABLE_GLSL=ON \
  -DSPIRV_CROSS_ENABLE_HLSL=OFF -DSPIRV_CROSS_ENABLE_MSL=OFF -DSPIRV_CROSS_ENABLE_CPP=OFF \
  -DSPIRV_CROSS_ENABLE_REFLECT=OFF -DSPIRV_CROSS_ENABLE_UTIL=OFF

# FreeType inflates through MinGW's zlib (the project links it): left to itself it compiles its
# own copy of zlib, whose exported crc32 functions then clash with the real zlib at link time.
# Its pkg-config file names zlib as a public requirement, which would have CMake link zlib's DLL
# import library; the project links the static zlib itself, so zlib becomes a private one.
build_freetype() {
  cmake_project freetype "$src/freetype" \
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON &&
    sed -i -e 's/^Requires:.*zlib.*$/Requires:/' -e 's/^Requires.private:.*$/Requires.private: zlib/' \
      "$prefix/lib/pkgconfig/freetype2.pc"
}
run_step freetype build_freetype

run_step googletest cmake_project googletest "$src/googletest" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

# libepoxy builds with meson; only its OpenGL (WGL) part is needed.
build_libepoxy() {
  meson setup "$work/build-libepoxy" "$src/libepoxy" --cross-file "$here/meson-cross.ini" \
    --prefix "$prefix" --libdir lib --buildtype release -Ddefault_library=shared \
    -Degl=no -Dglx=no -Dx11=false -Dtests=false -Ddocs=false &&
    ninja -C "$work/build-libepoxy" -j "$jobs" &&
    ninja -C "$work/build-libepoxy" install
}

# shaderc builds SPIRV-Tools and glslang inside its own tree; only the one static library that
# bundles all three is built. The SPIR-V grammar comes from Debian's header-only spirv-headers
# package (its source package cannot be fetched), copied so that no Linux include folder is used.
build_shaderc() {
  mkdir -p "$work/spirv-headers/include"
  cp -r /usr/include/spirv "$work/spirv-headers/include/"
  ln -sfn "$src/spirv-tools" "$src/shaderc/third_party/spirv-tools"
  ln -sfn "$src/glslang" "$src/shaderc/third_party/glslang"
  cmake -S "$src/shaderc" -B "$work/build-shaderc" "${cmake_common[@]}" \
    -DSHADERC_SKIP_TESTS=ON -DSHADERC_SKIP_EXAMPLES=ON -DSHADERC_SKIP_COPYRIGHT_CHECK=ON \
    -DSHADERC_ENABLE_WERROR_COMPILE=OFF -DSPIRV_SKIP_EXECUTABLES=ON -DSPIRV_SKIP_TESTS=ON \
    -DSPIRV_WERROR=OFF -DSPIRV-Headers_SOURCE_DIR="$work/spirv-headers" \
    -DENABLE_GLSLANG_BINARIES=OFF -DENABLE_CTEST=OFF &&
    cmake --build "$work/build-shaderc" -j "$jobs" --target shaderc_combined_genfile &&
    install -D -m 644 "$work/build-shaderc/libshaderc/libshaderc_combined.a" \
      "$prefix/lib/libshaderc_combined.a" &&
    cp -r "$src/shaderc/libshaderc/include/shaderc" "$prefix/include/"
}

run_step libepoxy build_libepoxy
# The longest part: about two thirds of the whole.
run_step shaderc build_shaderc

# Licence texts of everything that ends up inside the shipped programs.
lic=$prefix/licenses
mkdir -p "$lic"
cp "$src/libsdl2/LICENSE.txt" "$lic/SDL2.txt"
cp "$src/libepoxy/COPYING" "$lic/libepoxy.txt"
cp "$src/freetype/docs/FTL.TXT" "$lic/FreeType.txt"
cp "$src/spirv-cross/LICENSE" "$lic/SPIRV-Cross.txt"
cp "$src/shaderc/LICENSE" "$lic/shaderc.txt"
cp "$src/spirv-tools/LICENSE" "$lic/SPIRV-Tools.txt"
cp "$src/glslang/LICENSE.txt" "$lic/glslang.txt"

rm -rf "$work"
touch "$prefix/.complete"
log "dependencies ready in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
