#!/usr/bin/env bash
# Sets up, builds and starts the desktop tool. On a machine without a display
# it runs inside a virtual one (xvfb-run), which is only useful for a smoke test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
app=build/release/vantreel-project-downgrade-tool
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$app" "$@"
fi
echo "run: no display found; starting the tool in a virtual display (Xvfb)" >&2
exec xvfb-run -a -s "-screen 0 1280x800x24" "$app" "$@"
