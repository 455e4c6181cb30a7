#!/usr/bin/env bash
# Runs the browser edition's tests: build/web served on 127.0.0.1, driven in
# headless Chromium through chromedriver, compared with vtproj-downgrade
# built on zlib's inflater, as the browser's engine is (build/zlib-inflate,
# built here). Expects the rest built (scripts/build.sh).
#   scripts/test-web.sh [test files...]   (default: all of native/tests/web)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-zlib-inflate.sh vtproj-downgrade >/dev/null
export VTPROJ_NATIVE_CLI="$PWD/build/zlib-inflate/vtproj-downgrade"
if (($# == 0)); then set -- native/tests/web/*.test.mjs; fi
exec node --test --test-concurrency=1 "$@"
