#!/usr/bin/env bash
# The Windows pass: builds the Windows package (tools/windows/build.sh), then, headless under
# Wine on a virtual X server with Mesa's software OpenGL behind Wine's:
#   1. the whole test suite built for Windows (ctest in build-windows/);
#   2. the Windows programs against the Linux build: intro_capture.exe --frame T gives the same
#      PNG as build/intro_capture for three scenes, intro_song.exe the same WAV as build/intro_song;
#   3. the zip unpacked into a fresh folder and a fresh Wine prefix: the show's window and keys,
#      the setup dialog's choices, and the dialog's picture against the Linux build's.
# ALSA's null device stands in for a sound card, so that Wine's sound drivers (and with them the
# programs' Windows sound path) really open. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
build=$repo/build-windows

if [[ -z ${VANTOR_WIN_UNDER_X:-} ]]; then
  export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
  bash tools/install_deps.sh windows test
  bash tools/windows/build.sh
  # The Linux programs to compare with (tools/test.sh has usually built them already).
  bash tools/build.sh
  export VANTOR_WIN_UNDER_X=1
  exec xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" bash "$0" "$@"
fi

export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# Started under Wine on a second, narrow X server, the setup dialog was not placed on that screen
# (Wine keeps to the desktop of the display its server began with): the session test's
# narrow-screen check runs for the native build only.
export INTRO_SESSION_SKIP_NARROW=1
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine's user gets a home of its own, whose .asoundrc makes ALSA's default device the null one.
export HOME=$build/wine-home
# ... and the audio test insists on it.
export INTRO_TEST_REAL_AUDIO=1
mkdir -p "$HOME"
echo 'pcm.!default { type null }' >"$HOME/.asoundrc"

# Starts one lasting Wine server for the prefix $WINEPREFIX (each Windows program would otherwise
# start its own) and readies the prefix. The server goes first: once wineboot has started one,
# `wineserver -p` refuses with exit code 2. It needs the prefix's folder, which nothing has made
# yet when the build ran no Windows program.
start_wine_server() {
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot --init >/dev/null 2>&1 || true
}

# One server for the whole pass, ended when the pass ends however it ends.
start_wine_server
trap 'wineserver -k 2>/dev/null || true' EXIT

start=$SECONDS
(cd "$build" && ctest --output-on-failure -j2 "$@")
echo "windows: test suite passed under Wine ($((SECONDS - start)) s)" >&2

# --- Windows against Linux --------------------------------------------------------------------
start=$SECONDS
check=$build/compare
rm -rf "$check"
mkdir -p "$check"
# Three scenes: a ray-marched world (12.5 s), the dog walking (28 s), the water under the sky
# with its text card (170 s).
for t in 12.5 28 170; do
  wine "$build/intro_capture.exe" --frame "$t" --fps 30 --size 160x120 "$check/windows-$t.png"
  env -u DISPLAY -u WAYLAND_DISPLAY "$repo/build/intro_capture" --frame "$t" --fps 30 \
    --size 160x120 "$check/linux-$t.png"
  python3 tools/windows/compare_png.py "$check/linux-$t.png" "$check/windows-$t.png"
done
wine "$build/intro_song.exe" "$check/windows.wav" >/dev/null
"$repo/build/intro_song" "$check/linux.wav" >/dev/null
if ! cmp -s "$check/linux.wav" "$check/windows.wav"; then
  echo "windows: intro_song.exe wrote other samples than the Linux build" >&2
  cmp "$check/linux.wav" "$check/windows.wav" | head -n 1 >&2 || true
  exit 1
fi
echo "windows: song identical to the Linux build's ($(stat -c %s "$check/linux.wav") bytes)" >&2
echo "windows: frames and song match the Linux build ($((SECONDS - start)) s)" >&2
rm -rf "$check"

# --- The package as a Windows user gets it ---------------------------------------------------
# Writes a picture of the setup dialog of the program $2 to $1, as it first shows.
dialog_picture() {
  local out=$1 program=$2 pid id=""
  SDL_AUDIODRIVER=dummy "$program" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Intro Runner$' 2>/dev/null |
      head -n 1) || true  # none yet
    [[ -n $id ]] && break
    sleep 0.2
  done
  if [[ -z $id ]]; then
    echo "windows: $program showed no setup dialog" >&2
    kill "$pid" 2>/dev/null
    return 1
  fi
  sleep 1  # the first paint
  python3 tools/windows/grab_window.py "$id" "$out" >/dev/null
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# Unpacked into a folder of its own and run in a Wine prefix of its own: intro_fixed.exe opens
# its window, takes Space and Escape; intro.exe shows its dialog and runs the choices made there.
start=$SECONDS
unpacked=$build/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$build/vantor-intro-windows-x86_64.zip" -d "$unpacked"
folder=$unpacked/vantor-intro-windows-x86_64
for program in intro_fixed intro; do
  printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$folder/$program.exe" >"$unpacked/$program"
  chmod +x "$unpacked/$program"
done
(
  export WINEPREFIX=$unpacked/wine-prefix
  start_wine_server
  trap 'wineserver -k 2>/dev/null || true' EXIT
  bash tests/host/intro_fixed_session.sh "$unpacked/intro_fixed"
  bash tests/host/intro_session.sh "$unpacked/intro"
  # The setup dialog, drawn by the show's own code on both systems, looks the same.
  dialog_picture "$unpacked/windows-dialog.png" "$unpacked/intro"
  dialog_picture "$unpacked/linux-dialog.png" "$repo/build/intro"
  python3 tools/windows/compare_png.py "$unpacked/linux-dialog.png" "$unpacked/windows-dialog.png"
)
rm -rf "$unpacked"
echo "windows: the unpacked package runs in a fresh Wine prefix ($((SECONDS - start)) s)" >&2
