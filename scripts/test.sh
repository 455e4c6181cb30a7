#!/usr/bin/env bash
# Sets up, builds and runs every test: the page's unit tests (Vitest), the
# browser edition's tests in headless Chromium, then the native unit tests,
# command-line tests and real-window tests (CTest; the window tests run under
# Xvfb), then the engine's tests once more on zlib's inflater, the Debian
# package's checks, the unit tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd page && npm test --silent)
scripts/test-web.sh
(cd build/release && ctest --output-on-failure --timeout 600 -j1)
scripts/test-zlib-inflate.sh
scripts/test-package.sh
scripts/test-sanitizers.sh
scripts/test-fuzz.sh
