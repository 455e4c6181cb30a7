#!/usr/bin/env bash
# Serves the built browser edition (build/web) on 127.0.0.1 and prints its
# address, with the page's Content-Security-Policy as a header too (a header
# also covers the workers, which a <meta> element cannot).
# Usage: scripts/serve-web.sh [PORT [FOLDER]]  (default 8044; 0 picks a free
# one; FOLDER: another build of the edition, default build/web)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${2:-build/web}
if [[ ! -f "$dir/index.html" ]]; then
  echo "serve-web: $dir/index.html not found; run scripts/build.sh first" >&2
  exit 1
fi
exec python3 -u - "$dir" "${1:-8044}" <<'PY'
import functools
import http.server
import os
import re
import sys

directory, port = sys.argv[1], int(sys.argv[2])

# The policy the page names in its own <meta> element.
with open(os.path.join(directory, "index.html"), encoding="utf-8") as page:
    found = re.search(r'http-equiv="Content-Security-Policy"\s+content="([^"]*)"', page.read())
policy = found.group(1) if found else ""

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        if policy:
            self.send_header("Content-Security-Policy", policy + "; frame-ancestors 'none'")
        super().end_headers()

    def log_message(self, format, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
print(f"Serving the browser edition at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
