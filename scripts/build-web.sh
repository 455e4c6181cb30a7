#!/usr/bin/env bash
# Builds the browser edition into build/web: the engine compiled to
# WebAssembly (build/web-engine, emscripten) and the page with its browser
# shell and conversion worker (Vite, mode "web"). The catalogue is read
# during this build; an incomplete one fails it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's emscripten runs its optimizer with Node and needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [[ ! -f build/web-engine/build.ninja ]]; then
  # A compiler launcher (ccache) set for the native build serves this one too.
  emcmake cmake -S native/web -B build/web-engine -G Ninja -DCMAKE_BUILD_TYPE=Release \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER"} >/dev/null
fi
ninja -C build/web-engine -j2 >/dev/null
(cd page && VTPROJ_WEB_ENGINE_DIR="$PWD/../build/web-engine" npx vite build --mode web --logLevel warn)
