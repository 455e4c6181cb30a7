#!/usr/bin/env bash
# Builds the page (into dist/) and the native programs (into build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
(cd page && npm run build --silent)
cmake -S native -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release
