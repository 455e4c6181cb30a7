#!/usr/bin/env bash
# Builds the engine and its unit tests once more with zlib's inflater instead
# of ISA-L's, and runs them, so both inflaters are compiled and tested.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S native -B build/zlib-inflate -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVTPROJ_WITH_ISAL=OFF -DVTPROJ_BUILD_APP=OFF >/dev/null
ninja -C build/zlib-inflate -j2 vtproj_tests
cd build/zlib-inflate
# Only the engine's tests are built here; the placeholders of the others are skipped.
ctest --output-on-failure --timeout 600 -j1 -E "_NOT_BUILT$"
