#!/usr/bin/env bash
# Runs the browser edition's tests: build/web served on 127.0.0.1 and driven
# in three browser engines, each test file in each, compared with
# vtproj-downgrade built on zlib's inflater, as the browser's engine is
# (build/zlib-inflate, built here). Expects the rest built (scripts/build.sh).
#   scripts/test-web.sh [test files...]   (default: all of native/tests/web)
# VTPROJ_WEB_BROWSERS picks engines (default "chromium firefox webkit"):
# Debian's Chromium through chromedriver, Firefox ESR over WebDriver BiDi
# (puppeteer-core, which starts the installed browser and downloads none),
# and WebKitGTK's MiniBrowser through WebKitWebDriver under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-zlib-inflate.sh vtproj-downgrade >/dev/null
export VTPROJ_NATIVE_CLI="$PWD/build/zlib-inflate/vtproj-downgrade"
if (($# == 0)); then set -- native/tests/web/*.test.mjs; fi
export PUPPETEER_SKIP_DOWNLOAD=1
status=0
for browser in ${VTPROJ_WEB_BROWSERS:-chromium firefox webkit}; do
  echo "== browser edition tests in $browser"
  # A test that hangs fails on its own, named, instead of holding the run.
  run=(node --test --test-concurrency=1 --test-timeout=600000 "$@")
  # WebKit's MiniBrowser needs a display.
  [[ $browser == webkit ]] && run=(xvfb-run -a -s "-screen 0 1280x800x24" "${run[@]}")
  VTPROJ_WEB_BROWSER=$browser "${run[@]}" || status=1
done
exit $status
