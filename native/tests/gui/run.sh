#!/bin/sh
# Runs the real-window tests: a virtual X display, a private session bus and
# WebKitWebDriver driving the application.
#   run.sh <application> <drag-source helper> [test files...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
VTPROJ_APP=$(realpath "$1")
VTPROJ_DRAG_SOURCE=$(realpath "$2")
shift 2
export VTPROJ_APP VTPROJ_DRAG_SOURCE
# Quiet on a bare bus: no accessibility bus, no settings service.
export GTK_A11Y=none NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
cd "$here"
if [ "$#" -eq 0 ]; then set -- *.test.mjs; fi
# A test that hangs fails on its own, named, well inside the suite's limit.
exec dbus-run-session --config-file="$here/session-bus.conf" -- \
  xvfb-run -a -s "-screen 0 1280x800x24" \
  node --test --test-concurrency=1 --test-timeout=300000 "$@"
