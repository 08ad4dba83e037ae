#!/usr/bin/env bash
# Installs the Debian packages that building and running the show needs, and with arguments those
# of more tasks:
#   test     the test suite (tools/test.sh, tools/test_sanitizers.sh)
#   windows  the Windows build (tools/windows/build.sh)
#   web      the web build (tools/web/build.sh)
#   web-test the web pass's browser and its driver (tools/web/test.sh)
# Idempotent and quick when everything is present: apt is only called for what is missing.
set -euo pipefail

# Building the show and running it, on a display or (tools/run.sh without one) into a video.
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev
  libshaderc-dev glslang-dev spirv-tools libspirv-cross-c-shared-dev
  libfreetype-dev fonts-liberation2
  zlib1g-dev
  libgl1-mesa-dri libegl-mesa0
  libx11-dev libasound2-dev
  ffmpeg
)
for task in "$@"; do
  case $task in
    test)
      # GoogleTest, the virtual X server and the tools that drive windows in it, an EGL to load
      # for the OpenGL ES tests, the song figures' Python, ccache for repeated builds, and a
      # one-node Slurm cluster for the capture split in parts.
      packages+=(
        libgtest-dev libgmock-dev
        xvfb xauth xdotool x11-utils libegl-dev mesa-utils
        python3-numpy python3-scipy python3-matplotlib
        ccache git
        slurm-wlm munge
      ) ;;
    windows)
      # The MinGW-w64 cross compiler, the build tools the dependencies' sources need, Wine to
      # run the Windows programs and tests, zip to pack them.
      packages+=(
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
        dpkg-dev meson ninja-build python3 spirv-headers
        wine wine64 zip unzip
      ) ;;
    web)
      # Emscripten (its JavaScript tools need Debian's node modules) and the tools that build
      # FreeType from its Debian source package.
      packages+=(emscripten nodejs dpkg-dev ninja-build python3) ;;
    web-test)
      # The browser that the web pass drives headless; npm installs its driver (a Node.js from
      # elsewhere brings its own npm).
      packages+=(chromium)
      command -v npm >/dev/null 2>&1 || packages+=(npm) ;;
    *)
      echo "install_deps: unknown task '$task' (test, windows, web, web-test)" >&2
      exit 2 ;;
  esac
done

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
