#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the show needs.
# Idempotent and quick when everything is present: apt is only called for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git ccache
  libgtest-dev libgmock-dev
  libsdl2-dev libepoxy-dev
  libshaderc-dev glslang-dev spirv-tools libspirv-cross-c-shared-dev
  libfreetype-dev fonts-liberation2
  zlib1g-dev
  libgl1-mesa-dri libegl-mesa0 libegl-dev mesa-utils
  xvfb xauth xdotool x11-utils libx11-dev
  libasound2-dev
  ffmpeg
  python3-numpy python3-scipy python3-matplotlib
  # The Windows build: the MinGW-w64 cross compiler, the build tools the dependencies' sources
  # need, Wine to run the Windows programs and tests, zip to pack them.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
  dpkg-dev meson ninja-build python3 spirv-headers
  wine wine64 zip unzip
  # The web build: Emscripten (its JavaScript tools need Debian's node modules), and the browser
  # that the web pass drives headless.
  emscripten nodejs chromium
)
# npm installs the web pass's browser driver; a Node.js from elsewhere brings its own npm.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install_deps: these Debian packages are missing: ${missing[*]}" >&2
  echo "install_deps: run this script as root, or install sudo, to install them." >&2
  exit 1
fi

echo "install_deps: installing ${missing[*]}" >&2
apt_opts=(-o DPkg::Lock::Timeout=600 -y -q)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get "${apt_opts[@]}" update
"${sudo[@]}" apt-get "${apt_opts[@]}" install --no-install-recommends "${missing[@]}"
