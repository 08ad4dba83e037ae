#!/usr/bin/env bash
# A video that ffmpeg did not make whole never replaces anything: stand-ins for ffmpeg (first on
# the PATH) that end with exit code 0 after writing garbage, after losing the end of the file, or
# after saying an error; a real ffmpeg that runs out of room (a file size limit) as on a full
# disk; and no ffmpeg at all, which is found before any rendering. Each time the old video stays
# as it was, no temporary is left, the reason is one line and the exit code is 1.
set -u
program=${1:?path to intro_capture}
real_ffmpeg=$(command -v ffmpeg) || { echo "SKIP: ffmpeg is not installed"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
unset DISPLAY WAYLAND_DISPLAY
fail() { echo "FAIL: $*"; cat "$dir/log"; exit 1; }
mkdir -p "$dir/bin"

# The stand-ins: $out is the file ffmpeg was asked to write (its last argument, after "file:").
stand_in() {
  local name=$1 body=$2
  cat >"$dir/bin/$name" <<SCRIPT
#!/usr/bin/env bash
out=\${@: -1}; out=\${out#file:}
$body
SCRIPT
  chmod +x "$dir/bin/$name"
}
stand_in garbage 'cat >/dev/null; head -c 5000 /dev/urandom >"$out"; exit 0'
stand_in truncated "\"$real_ffmpeg\" \"\$@\" || exit; truncate -s -3000 \"\$out\"; exit 0"
stand_in complaining "\"$real_ffmpeg\" \"\$@\" || exit
echo 'Error writing trailer of \$out: No space left on device' >&2; exit 0"

# Captures one short range (to $to at $size) to clip.mp4 over an old file; checks the refusal.
to=262 size=64x48
expect_refused() {
  local what=$1 saying=$2
  shift 2
  echo "OLD VIDEO" >"$dir/clip.mp4"
  "$@" --from 261 --to "$to" --fps 10 --size "$size" "$dir/clip.mp4" 2>"$dir/log"
  local code=$?
  [[ $code -eq 1 ]] || fail "$what: exit code $code, expected 1"
  grep -q "^intro_capture: .*$saying" "$dir/log" || fail "$what: no '$saying'"
  [[ $(cat "$dir/clip.mp4") == "OLD VIDEO" ]] || fail "$what: the old video was replaced"
  [[ -z $(find "$dir" -name '*.part*') ]] || fail "$what left $(find "$dir" -name '*.part*')"
}

for stand_in in garbage truncated complaining; do
  ln -sf "$stand_in" "$dir/bin/ffmpeg"
  case $stand_in in
    complaining) saying="ffmpeg failed to write $dir/clip.mp4: Error writing trailer" ;;
    *) saying="ffmpeg did not finish $dir/clip.mp4: " ;;
  esac
  expect_refused "$stand_in" "$saying" env PATH="$dir/bin:$PATH" "$program"
done

# The real ffmpeg with room for 40 KB: the range after the song's end needs no sound file of
# size, so only the video meets the limit.
rm "$dir/bin/ffmpeg"
to=264 size=320x240
expect_refused "a full disk" "ffmpeg failed to write $dir/clip.mp4" \
  bash -c 'trap "" XFSZ; ulimit -f 40; exec "$@"' limit "$program"
to=262 size=64x48

# No ffmpeg: said at once, before the song or the show.
expect_refused "no ffmpeg" "the ffmpeg program is not installed" env PATH=/nonexistent "$program"
! grep -q "Rendering" "$dir/log" || fail "no ffmpeg: found only after rendering"
echo "PASS: no broken video replaced the old one"
