#!/usr/bin/env bash
# Runs each fuzz target for a bounded time (FUZZ_SECONDS, 60 by default)
# after replaying its seed corpus and the regression inputs kept beside it
# (native/tests/fuzz/<target>/corpus and /regressions). A crash, a sanitizer
# report or a hang fails the run; the input that caused it is saved under
# build/fuzz/<target>/ and its path printed: copy it into the target's
# regressions folder once fixed, so that it is replayed from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(xml_reader gzip_reader catalogue bridge_message)
scripts/build-sanitized.sh "${targets[@]/%/_fuzz}"
seconds="${FUZZ_SECONDS:-60}"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
for target in "${targets[@]}"; do
  source_dir="native/tests/fuzz/$target"
  work="build/fuzz/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work"/artifacts/*
  kept=("$source_dir/corpus")
  [[ -d "$source_dir/regressions" ]] && kept+=("$source_dir/regressions")
  log="$work/last-run.log"
  echo "fuzz: $target for ${seconds}s"
  # New inputs go to the first folder, under build/; the kept ones are only read.
  if build/sanitize/tests/fuzz/"${target}_fuzz" \
       -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts/" \
       "$work/corpus" "${kept[@]}" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^Done' "$log" | sed "s/^/fuzz: $target: /"
  else
    tail -n 40 "$log"
    for artifact in "$work"/artifacts/*; do
      [[ -e "$artifact" ]] && echo "fuzz: $target: failing input saved as $artifact"
    done
    failed+=("$target")
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
