#!/usr/bin/env bash
# Sets up, builds and runs every test: the page's unit tests (Vitest), the
# browser edition's tests in three browser engines, then the native unit
# tests, command-line tests and real-window tests (CTest; the window tests run
# under Xvfb), then the engine's tests once more on zlib's inflater, the
# Debian package's checks, the unit tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time. Each
# stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

stage() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  echo "test: stage \"$name\" took $((SECONDS - started)) s"
}

stage "set up and build" scripts/build.sh
stage "page unit tests" bash -c 'cd page && npm test --silent'
stage "browser edition, three engines" scripts/test-web.sh
stage "native and real-window tests" bash -c 'cd build/release && ctest --output-on-failure --timeout 600 -j1'
stage "engine on zlib's inflater" scripts/test-zlib-inflate.sh
stage "Debian package" scripts/test-package.sh
stage "sanitizers" scripts/test-sanitizers.sh
stage "fuzzing" scripts/test-fuzz.sh
