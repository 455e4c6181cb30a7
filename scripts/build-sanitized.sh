#!/usr/bin/env bash
# Builds the given targets in the checking configuration (build/sanitize):
# clang at -O1 with AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzz targets. The window program is left out; ccache is used when present.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S native -B build/sanitize -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g" -DCMAKE_C_FLAGS_SANITIZE="-O1 -g" \
  -DVTPROJ_SANITIZE=ON -DVTPROJ_BUILD_APP=OFF >/dev/null
ninja -C build/sanitize -j"${VTPROJ_BUILD_JOBS:-2}" "$@"
