#!/usr/bin/env bash
# The dependency scripts' choice of Debian source revisions (tools/debian_sources.sh), against an
# archive that a stand-in apt-cache describes: the recipe's revision while the archive has it,
# the archive's newest revision of the same upstream release once a point release replaced it,
# and a clear failure, naming the package, once the upstream release itself is gone.
set -u
source_dir=${1:?the source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/archive"
# The stand-in answers "apt-cache showsrc PACKAGE" from archive/PACKAGE, one version a line.
cat >"$work/bin/apt-cache" <<'STANDIN'
#!/bin/sh
[ "$1" = showsrc ] || exit 100
file="$ARCHIVE/$2"
[ -f "$file" ] || exit 0
while read -r version; do printf 'Package: %s\nVersion: %s\n\n' "$2" "$version"; done <"$file"
STANDIN
chmod +x "$work/bin/apt-cache"
export ARCHIVE=$work/archive PATH=$work/bin:$PATH

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# choose RECIPE_ENTRY...: what current_debian_sources prints, its messages in $work/log.
choose() {
  bash -c 'set -euo pipefail; log() { echo "deps: $*" >&2; }
           source "$0/tools/debian_sources.sh"; current_debian_sources "${@:1}"' \
    "$source_dir" "$@" 2>"$work/log"
}

printf '%s\n' 2.12.1+dfsg-5+deb12u4 2.12.1+dfsg-5+deb12u4 >"$ARCHIVE/freetype"
printf '%s\n' 1.5.10-1 >"$ARCHIVE/libepoxy"
printf '%s\n' 2.26.5+dfsg-1+deb12u2 2.26.5+dfsg-1+deb12u10 2.26.5+dfsg-1 2.28.0-1 \
  >"$ARCHIVE/libsdl2"
printf '%s\n' 1:3.2-1+deb12u1 >"$ARCHIVE/withepoch"

# Each case: the recipe's entry and the entry chosen ("" for a failure).
cases=(
  "freetype 2.12.1+dfsg-5+deb12u4|freetype 2.12.1+dfsg-5+deb12u4"
  "freetype 2.12.1+dfsg-5+deb12u3|freetype 2.12.1+dfsg-5+deb12u4"
  "libsdl2 2.26.5+dfsg-1|libsdl2 2.26.5+dfsg-1+deb12u10"
  "withepoch 1:3.2-1|withepoch 1:3.2-1+deb12u1"
  "freetype 2.11.0+dfsg-1|"
  "libsdl2 2.30.0-1|"
  "unknown 1.0-1|"
)
for case in "${cases[@]}"; do
  recipe=${case%%|*}
  expected=${case#*|}
  got=$(choose "freetype 2.12.1+dfsg-5+deb12u4" "$recipe")
  status=$?
  if [[ -z $expected ]]; then
    if ((status == 0)); then
      fail "$recipe: chosen '$got' where the upstream release is gone"
    elif ! grep -q "no longer has ${recipe%% *} " "$work/log"; then
      fail "$recipe: the failure does not name the package: $(cat "$work/log")"
    fi
    continue
  fi
  ((status == 0)) || fail "$recipe: failed: $(cat "$work/log")"
  got=$(tail -n 1 <<<"$got")
  [[ $got == "$expected" ]] || fail "$recipe: chose '$got', expected '$expected'"
  if [[ $expected != "$recipe" ]] && ! grep -q "stands in for the recipe's ${recipe#* }" "$work/log"
  then
    fail "$recipe: the replacement is not reported: $(cat "$work/log")"
  fi
  if [[ $expected == "$recipe" && -s $work/log ]]; then
    fail "$recipe: messages although the recipe's revision was taken: $(cat "$work/log")"
  fi
done

# Several entries keep their order; one gone fails the whole choice.
got=$(choose "libepoxy 1.5.10-1" "libsdl2 2.26.5+dfsg-1" "freetype 2.12.1+dfsg-5+deb12u1")
expected=$'libepoxy 1.5.10-1\nlibsdl2 2.26.5+dfsg-1+deb12u10\nfreetype 2.12.1+dfsg-5+deb12u4'
[[ $got == "$expected" ]] || fail "several entries: got '$got'"
if choose "libepoxy 1.5.10-1" "freetype 2.0-1" >/dev/null; then
  fail "a missing release among several passed"
fi

((failures == 0)) && echo "ok: revisions chosen as the archive has them"
exit $((failures > 0))
