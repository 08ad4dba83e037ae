#!/usr/bin/env bash
# Builds the show for 64-bit Windows and packs it:
#   build-windows/vantor-intro-windows-x86_64.zip
# holding intro.exe, intro_fixed.exe, intro_song.exe, intro_capture.exe, the two DLLs they need
# (SDL2 and libepoxy; the C++ runtime is linked in), the licence texts and a README for Windows.
#
# Cross-compiles on Debian 12 with MinGW-w64; the dependencies come from tools/windows/deps.sh
# (built once into a cache folder outside the clone). Wine runs the Windows programs that CMake
# and meson try while configuring, so WINEPREFIX is set first (default: inside build-windows/).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
build=$repo/build-windows

bash tools/install_deps.sh windows
mkdir -p "$build"
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the prefix is first made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ -n ${CMAKE_CXX_COMPILER_LAUNCHER:-} || -x $(command -v ccache) ]]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi

start=$SECONDS
deps=$(bash tools/windows/deps.sh | tail -n 1)
echo "windows: dependencies ready ($((SECONDS - start)) s): $deps" >&2

export VANTOR_WIN_DEPS=$deps
# MinGW's zlib (a Debian package) is what FreeType names as its dependency.
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig:$deps/share/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig
export PKG_CONFIG_PATH=
# Libraries found in another dependency prefix (an older recipe) stay in CMake's cache: start
# the configuration afresh when the prefix changed.
if [[ -f $build/CMakeCache.txt ]] && ! grep -qF "$deps/" "$build/CMakeCache.txt"; then
  rm -f "$build/CMakeCache.txt"
fi
start=$SECONDS
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$repo/tools/windows/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "${VANTOR_WIN_JOBS:-2}"
# The DLLs beside the programs, so that they (and the tests) run from the build folder.
dlls=("$deps/bin/SDL2.dll" "$deps/bin/libepoxy-0.dll")
cp "${dlls[@]}" "$build/"
echo "windows: project built ($((SECONDS - start)) s)" >&2

# --- The package ------------------------------------------------------------------------------
programs=(intro intro_fixed intro_song intro_capture)
name=vantor-intro-windows-x86_64
stage=$build/package/$name
rm -rf "$build/package" "$build/$name.zip"
mkdir -p "$stage/licenses"
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/$program.exe"
done
cp "${dlls[@]}" "$stage/"

# Every DLL a shipped file imports is either shipped or part of Windows itself.
system_dlls='^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|setupapi|shell32|advapi32|msvcrt|ws2_32|opengl32|dinput8|dxgi|cfgmgr32|hid|uxtheme|dwmapi|shcore|comdlg32|winspool\.drv|api-ms-win-[a-z0-9-]+)\.dll$'
for file in "$stage"/*.exe "$stage"/*.dll; do
  while read -r dll; do
    lower=${dll,,}
    if [[ ! $lower =~ $system_dlls ]] && [[ ! -f $stage/$dll ]]; then
      echo "windows: $(basename "$file") needs $dll, which is neither shipped nor part of Windows" >&2
      exit 1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

cp "$deps"/licenses/*.txt "$stage/licenses/"
cp third_party/liberation-fonts/LICENSE "$stage/licenses/LiberationSans.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$stage/licenses/gcc-runtime.txt"
cp /usr/share/doc/libz-mingw-w64/copyright "$stage/licenses/zlib.txt"
sed 's/$/\r/' tools/windows/README-windows.txt >"$stage/README.txt"

(cd "$build/package" && zip -q -r -9 "$build/$name.zip" "$name")
echo "windows: packed $build/$name.zip ($(du -h "$build/$name.zip" | cut -f1))" >&2
