#!/usr/bin/env bash
# Builds the page (into dist/), the native programs (into build/release) and
# the browser edition (into build/web).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
(cd page && npm run build --silent)
cmake -S native -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release
scripts/build-web.sh
