#!/usr/bin/env bash
# The checked-in tables that scripts write stay what their scripts write today: each is written
# once more into a temporary folder from the source tree given and compared byte for byte. A
# difference means someone edited the table by hand or changed the script without running it.
set -u
source=${1:?path to the source tree}
if ! command -v python3 >/dev/null; then
  echo "no python3: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# compare CHECKED_IN WRITTEN SCRIPT
compare() {
  if ! diff -u "$1" "$2" >"$work/diff"; then
    echo "FAIL: $1 is not what $3 writes (run it again and commit the result):"
    head -n 40 "$work/diff"
    failed=1
  fi
}

if ! python3 "$source/tools/compose_song.py" --out "$work/song_data.cpp" >"$work/song.log"; then
  echo "FAIL: tools/compose_song.py reports problems:"
  cat "$work/song.log"
  failed=1
fi
compare "$source/synth/song_data.cpp" "$work/song_data.cpp" tools/compose_song.py

# The shape script rewrites only the part of the file between its markers.
cp "$source/scene/figure_data.cpp" "$work/figure_data.cpp"
if ! python3 "$source/tools/figure_shapes.py" "$work/figure_data.cpp" >"$work/shapes.log"; then
  echo "FAIL: tools/figure_shapes.py reports problems:"
  cat "$work/shapes.log"
  failed=1
fi
compare "$source/scene/figure_data.cpp" "$work/figure_data.cpp" tools/figure_shapes.py

((failed == 0)) && echo "PASS: synth/song_data.cpp and scene/figure_data.cpp are what their scripts write"
exit $failed
