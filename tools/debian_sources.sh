#!/usr/bin/env bash
# Sourced by the dependency scripts (tools/windows/deps.sh, tools/web/deps.sh): fetches Debian 12's
# own source packages and unpacks their original tarballs. The caller defines log().

# unpack_debian_sources DOWNLOADS DEST "PACKAGE VERSION"...: each package's original tarball,
# downloaded once into DOWNLOADS, unpacked into DEST/PACKAGE.
unpack_debian_sources() {
  local downloads=$1 dest=$2
  shift 2
  mkdir -p "$downloads" "$dest"
  # apt-get source needs deb-src lines: add them for the Debian archive already configured, once.
  local debsrc=/etc/apt/sources.list.d/vantor-intro-deb-src.sources
  read -r probe _ <<<"$1"
  if ! apt-get source --download-only --print-uris "$probe" >/dev/null 2>&1; then
    if [[ $(id -u) -ne 0 ]]; then
      log "apt has no deb-src lines; run once as root to add them ($debsrc)"
      exit 1
    fi
    log "adding deb-src lines for the configured Debian archive"
    python3 - "$debsrc" <<'EOF'
import glob, re, sys
stanzas = []
for path in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    for st in re.split(r'\n\s*\n', open(path).read()):
        if (re.search(r'^Types:.*\bdeb\b', st, re.M)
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

  # Each package's original tarball is all we use (its Debian patches concern Debian's own build;
  # libepoxy's patch tarball is missing from the archive), unpacked into a folder named after it.
  local entry pkg version upstream tarball
  for entry in "$@"; do
    read -r pkg version <<<"$entry"
    upstream=${version%-*}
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
