#!/usr/bin/env bash
# The sanitizer pass: finds memory errors, leaks, undefined behaviour and data races that the
# plain test run cannot see.
#
#   tools/test_sanitizers.sh [asan|tsan]...   (both when none is named)
#
# asan: AddressSanitizer with LeakSanitizer and UndefinedBehaviorSanitizer, build-asan/, the whole
#       test suite headless under Xvfb, as tools/test.sh runs it.
# tsan: ThreadSanitizer, build-tsan/, only what runs threads of ours: the synthesizer tests, a
#       short capture with sound, and the show end to end with keys.
# Any finding fails the pass. Suppressions (tools/sanitizers/*.supp) cover only the system's
# graphics, window-system and audio libraries, each with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/install_deps.sh test

passes=("$@")
[[ ${#passes[@]} -gt 0 ]] || passes=(asan tsan)

if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi

# -O1 keeps the song render and the software rasterizer quick enough for the whole suite while
# the sanitizers still see every access; frame pointers give whole stacks in reports.
configure() {
  local dir=$1 flags=$2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
}

# The tests' X server, as in tools/test.sh.
under_x() { xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$@"; }

run_asan() {
  echo "== AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer (build-asan)"
  configure build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
  cmake --build build-asan -j2
  # intercept_tls_get_addr=0: the runtime's own record of dynamic TLS blocks (those of the
  # libraries that the GL driver loads at run time) is not kept. With it, LeakSanitizer's tracer
  # now and then read a garbage entry from that record at exit ("Tracer caught signal 11" after
  # "DTLS 12 at 0x...a5e", under load, in a capture that compiles many llvmpipe shaders) and the
  # whole check died. The blocks stay on the scanned heap, reachable through the thread's own
  # TLS, so no leak goes unseen; our code is linked in and uses static TLS only.
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd build-asan && SDL_AUDIODRIVER=dummy under_x ctest --output-on-failure -j2)
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
}

run_tsan() {
  echo "== ThreadSanitizer (build-tsan)"
  configure build-tsan "-fsanitize=thread"
  cmake --build build-tsan -j2 --target test_synth intro_song intro_capture intro_fixed
  export TSAN_OPTIONS="suppressions=$root/tools/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
  local failed=0
  (cd build-tsan && SDL_AUDIODRIVER=dummy ./test_synth --gtest_brief=1) || failed=1
  local dir
  dir=$(mktemp -d)
  # A short capture with sound: the song rendered on two threads, the show's start-up, ffmpeg.
  if ! env -u DISPLAY build-tsan/intro_capture --from 0.5 --to 1.5 --fps 10 --size 64x48 \
         "$dir/clip.mkv"; then
    echo "tsan: the capture failed"
    failed=1
  fi
  rm -rf "$dir"
  # The show end to end: its render thread, the audio device's thread, keys and Escape.
  SDL_AUDIODRIVER=dummy under_x bash tests/host/intro_fixed_session.sh build-tsan/intro_fixed ||
    failed=1
  unset TSAN_OPTIONS
  return $failed
}

for pass in "${passes[@]}"; do
  case $pass in
    asan) run_asan ;;
    tsan) run_tsan ;;
    *) echo "test_sanitizers: unknown pass '$pass' (asan or tsan)" >&2; exit 2 ;;
  esac
done
