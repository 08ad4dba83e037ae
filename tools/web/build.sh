#!/usr/bin/env bash
# Builds the show for the web into build-web/page/: index.html, page.js, page.css, intro.js,
# intro.wasm and the licence texts, and nothing else: that folder is all a static web server
# needs (see README.md, "Web").
#
# Emscripten is Debian's package; its one library, FreeType, comes from tools/web/deps.sh (built
# once into a cache folder outside the clone). Beside the page, and never to be copied to a host:
# the CMake build in build-web/cmake/ and the web pass's test page in build-web/test/.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
out=$repo/build-web/page
build=$repo/build-web/cmake

bash tools/install_deps.sh web
# Emscripten's JavaScript tools find Debian's node modules (acorn) there, whichever node runs.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$repo}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

start=$SECONDS
deps=$(bash tools/web/deps.sh | tail -n 1)
echo "web: dependencies ready ($((SECONDS - start)) s): $deps" >&2

# The page carries no shader compiler: the native build's translate_shaders writes every shader
# stage's GLSL ES text into a table that the page embeds.
start=$SECONDS
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build build -j "${VANTOR_WEB_JOBS:-2}" --target shader_translations >/dev/null
translations=$repo/build/generated/shader_translations.cpp
echo "web: shader translations ready ($((SECONDS - start)) s)" >&2

start=$SECONDS
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_WEB_DEPS="$deps" \
  -DINTRO_SHADER_TRANSLATIONS="$translations" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${VANTOR_WEB_JOBS:-2}"
echo "web: project built ($((SECONDS - start)) s)" >&2

# --- The folder -------------------------------------------------------------------------------
# Made anew, so that nothing of an earlier build stays in it; an earlier layout kept the page's
# files in build-web/ itself.
rm -rf "$out" build-web/licenses
rm -f build-web/{index.html,page.js,page.css,intro.js,intro.wasm}
mkdir -p "$out"
cp tools/web/index.html tools/web/page.css tools/web/page.js "$out/"
cp "$build/intro.js" "$build/intro.wasm" "$out/"
# The web pass's test-only page (tools/web/test.sh); nothing in the show links to it.
mkdir -p "$repo/build-web/test"
cp tools/web/frame.html "$build/intro_frame.js" "$build/intro_frame.wasm" "$repo/build-web/test/"
mkdir -p "$out/licenses"
cp "$deps/licenses/"*.txt "$out/licenses/"
cp third_party/liberation-fonts/LICENSE "$out/licenses/LiberationSans.txt"
# Credits and licences, reachable from the page (a static host lists no folders).
{
  echo '<!doctype html><html lang="en"><head><meta charset="utf-8">'
  echo '<meta name="viewport" content="width=device-width, initial-scale=1">'
  echo '<title>Vantor Intro V: credits and licences</title><link rel="stylesheet" href="../page.css">'
  echo '</head><body><div class="column"><h1>Credits and licences</h1>'
  echo '<p>Every picture and every sound of the show is made by its own program from code and'
  echo 'constant tables. The page carries two libraries of others, under their licences:</p><ul>'
  echo '<li><a href="FreeType.txt">FreeType</a>, which draws the text</li>'
  echo '<li><a href="LiberationSans.txt">Liberation Sans</a>, the typeface</li>'
  echo '</ul><p><a href="../index.html">Back to the show</a></p></div></body></html>'
} >"$out/licenses/index.html"
for text in "$out"/licenses/*.txt; do
  [[ -e $text ]] || continue
  grep -q "href=\"$(basename "$text")\"" "$out/licenses/index.html" || {
    echo "web: $(basename "$text") is not listed in licenses/index.html" >&2; exit 1; }
done

# What a visitor downloads, compressed as servers send it; the page says so before Run.
bytes=0
for file in "$out"/index.html "$out"/page.js "$out"/page.css "$out"/intro.js "$out"/intro.wasm; do
  bytes=$((bytes + $(gzip -9 -c "$file" | wc -c)))
done
size=$(awk -v b="$bytes" 'BEGIN { printf "%.1f MB", b / 1000000 }')
sed -i "s/@DOWNLOAD_SIZE@/$size/" "$out/index.html"
echo "web: the page is $size to download (gzip)" >&2
echo "web: the page is in $out" >&2
