#!/usr/bin/env bash
# The quick loop while working: the page's unit tests and the native unit and
# command-line tests, without the real-window group, the browsers, the
# package, the sanitizers or fuzzing. Builds what these tests need
# incrementally; run scripts/build.sh once first on a new checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
(cd page && npm test --silent)
ninja -C build/release vtproj-downgrade vtproj_tests vtproj_web_tests vtproj_app_tests >/dev/null
(cd build/release && ctest -E '^gui$' -j2 --output-on-failure --timeout 300)
