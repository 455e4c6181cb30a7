#!/usr/bin/env bash
# Builds the engine once more with zlib's inflater instead of ISA-L's, into
# build/zlib-inflate (no window program): the given targets, or everything.
# The browser edition reads gzip files with zlib too, so its tests compare
# it with this build's command line.
#   scripts/build-zlib-inflate.sh [ninja targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S native -B build/zlib-inflate -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVTPROJ_WITH_ISAL=OFF -DVTPROJ_BUILD_APP=OFF >/dev/null
ninja -C build/zlib-inflate -j2 "$@"
