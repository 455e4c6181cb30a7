#!/usr/bin/env bash
# Builds the engine and its unit tests once more with zlib's inflater instead
# of ISA-L's, and runs them, so both inflaters are compiled and tested.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-zlib-inflate.sh vtproj_tests
cd build/zlib-inflate
# Only the engine's tests are built here; the placeholders of the others are skipped.
ctest --output-on-failure --timeout 600 -j1 -E "_NOT_BUILT$"
