#!/usr/bin/env bash
# Runs the browser edition's tests: build/web served on 127.0.0.1, driven in
# headless Chromium through chromedriver, compared with build/release's
# vtproj-downgrade. Expects both built (scripts/build.sh).
#   scripts/test-web.sh [test files...]   (default: all of native/tests/web)
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# == 0)); then set -- native/tests/web/*.test.mjs; fi
exec node --test --test-concurrency=1 "$@"
