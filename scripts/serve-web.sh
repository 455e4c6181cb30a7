#!/usr/bin/env bash
# Serves the built browser edition (build/web) on 127.0.0.1 and prints its
# address. Usage: scripts/serve-web.sh [PORT]  (default 8044; 0 picks a free one)
# VTPROJ_WEB_DIR serves another folder in its place (the tests' broken builds).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VTPROJ_WEB_DIR:-build/web}
if [[ ! -f "$dir/index.html" ]]; then
  echo "serve-web: $dir/index.html not found; run scripts/build.sh first" >&2
  exit 1
fi
exec python3 -u - "$dir" "${1:-8044}" <<'PY'
import functools
import http.server
import sys

directory, port = sys.argv[1], int(sys.argv[2])

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
    }

    def log_message(self, format, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
print(f"Serving the browser edition at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
