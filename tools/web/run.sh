#!/usr/bin/env bash
# Builds the web page (tools/web/build.sh) and serves build-web/page/ on this machine only; open the
# address it prints in a browser. Ctrl-C stops the server. PORT chooses the port (default 8000).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/web/build.sh
port=${PORT:-8000}
echo "web: the show is at http://localhost:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/page
