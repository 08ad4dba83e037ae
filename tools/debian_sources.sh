#!/usr/bin/env bash
# Sourced by the dependency scripts (tools/windows/deps.sh, tools/web/deps.sh): fetches Debian 12's
# own source packages and unpacks their original tarballs. The caller defines log().
#
# A recipe names each package with the Debian revision it was written for. Point releases
# replace revisions in the archive (2.12.1+dfsg-5+deb12u4 gives way to ...+deb12u5), so what is
# fetched is the archive's current revision of the same upstream release; only when the upstream
# release itself has left the archive does the recipe need a new one.

# debian_sources_ready PACKAGE: true when apt knows the archive's source packages (PACKAGE is one
# to ask about); adds deb-src lines for the Debian archive apt already uses when it has none,
# which needs root. False, after saying why, when that cannot be done.
debian_sources_ready() {
  # apt-get source needs deb-src lines: add them for the Debian archive already configured, once.
  local debsrc=/etc/apt/sources.list.d/vantor-intro-deb-src.sources
  # grep reads to the end: with -q it would stop early, and pipefail would count apt's broken
  # pipe as "no sources".
  if ! apt-cache showsrc "$1" 2>/dev/null | grep '^Version:' >/dev/null; then
    if [[ $(id -u) -ne 0 ]]; then
      log "apt has no deb-src lines; run once as root to add them ($debsrc)"
      return 1
    fi
    log "adding deb-src lines for the configured Debian archive"
    python3 - "$debsrc" <<'EOF'
import glob, re, sys
stanzas = []
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    if path == sys.argv[1]:
        continue
    for st in re.split(r'\n\s*\n', open(path).read()):
        if (re.search(r'^Types:(.*\s)?deb(\s|$)', st, re.M)
                and re.search(r'^URIs:.*debian', st, re.M)
                and re.search(r'^Suites:.*\bbookworm\b', st, re.M)):
            stanzas.append(re.sub(r'^Types:.*$', 'Types: deb-src', st, flags=re.M).strip())
lines = []
for path in ['/etc/apt/sources.list'] + sorted(glob.glob('/etc/apt/sources.list.d/*.list')):
    try:
        for line in open(path):
            m = re.match(r'\s*deb\s+(.*debian.*\sbookworm(-\S+)?\s.*)$', line)
            if m:
                lines.append('deb-src ' + m.group(1))
    except OSError:
        pass
if not stanzas and not lines:
    sys.exit('no Debian 12 archive configured in apt')
with open(sys.argv[1], 'w') as out:
    out.write('\n\n'.join(stanzas) + '\n')
if lines:
    with open(sys.argv[1].replace('.sources', '.list'), 'w') as out:
        out.write('\n'.join(lines) + '\n')
EOF
    apt-get -o DPkg::Lock::Timeout=600 -q update >/dev/null
  fi
  return 0

}

# upstream_of VERSION: the upstream release in a Debian version (no epoch, no Debian revision).
upstream_of() {
  local version=${1#*:}
  echo "${version%-*}"
}

# current_debian_sources "PACKAGE VERSION"...: prints "PACKAGE REVISION" for each, the archive's
# newest revision of the same upstream release as VERSION, and says on standard error where it
# differs from VERSION. Without deb-src lines (and no root to add them) prints the entries as they
# are, so that a cache built from them is still found; fetching them then says what is missing.
# Fails with a message naming the package when the archive no longer has its upstream release.
current_debian_sources() {
  local entry pkg version upstream best candidate offered
  read -r pkg _ <<<"$1"
  if ! debian_sources_ready "$pkg" >/dev/null; then
    printf '%s\n' "$@"
    return 0
  fi
  for entry in "$@"; do
    read -r pkg version <<<"$entry"
    upstream=$(upstream_of "$version")
    best=
    while read -r candidate; do
      [[ $(upstream_of "$candidate") == "$upstream" ]] || continue
      if [[ -z $best ]] || dpkg --compare-versions "$candidate" gt "$best"; then
        best=$candidate
      fi
    done < <(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: *//p')
    if [[ -z $best ]]; then
      offered=$(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: *//p' | sort -u)
      log "the Debian archive no longer has $pkg $upstream (the recipe's $version); it offers:" \
          "${offered//$'\n'/ }"
      log "the recipe needs the upstream release that the archive has now"
      return 1
    fi
    [[ $best == "$version" ]] || log "$pkg: the archive's $best stands in for the recipe's $version"
    echo "$pkg $best"
  done
}

# unpack_debian_sources DOWNLOADS DEST "PACKAGE VERSION"...: each package's original tarball,
# downloaded once into DOWNLOADS, unpacked into DEST/PACKAGE. The versions are the archive's
# (current_debian_sources).
unpack_debian_sources() {
  local downloads=$1 dest=$2
  shift 2
  mkdir -p "$downloads" "$dest"
  read -r probe _ <<<"$1"
  debian_sources_ready "$probe" || exit 1
  # Each package's original tarball is all we use (its Debian patches concern Debian's own build;
  # libepoxy's patch tarball is missing from the archive), unpacked into a folder named after it.
  local entry pkg version upstream tarball
  for entry in "$@"; do
    read -r pkg version <<<"$entry"
    upstream=$(upstream_of "$version")
    if ! compgen -G "$downloads/${pkg}_${upstream}.orig.tar.*" >/dev/null; then
      log "fetching $pkg $version"
      # The download as a whole fails when any of its files does; the original tarball is
      # checked below.
      (cd "$downloads" && apt-get source -q --download-only "$pkg=$version") \
        >"$downloads/$pkg.log" 2>&1 || true
    fi
    tarball=$(compgen -G "$downloads/${pkg}_${upstream}.orig.tar.*" | grep -v '\.asc$' | head -1 || true)
    if [[ -z $tarball ]]; then
      tail -n 20 "$downloads/$pkg.log" >&2 || true
      log "no source tarball for $pkg $version"
      exit 1
    fi
    mkdir -p "$dest/$pkg"
    tar -xf "$tarball" -C "$dest/$pkg" --strip-components=1
  done
}
