#!/usr/bin/env bash
# Runs the engine, catalogue and command-line unit tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer: any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-sanitized.sh vtproj_tests vtproj_web_tests vtproj-downgrade
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build/sanitize
ctest --output-on-failure --timeout 600 -j"${VTPROJ_TEST_JOBS:-2}"
