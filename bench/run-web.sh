#!/usr/bin/env bash
# Benchmarks the browser edition (build/web, brought up to date here) with
# 1, 2 and all deflate workers against vtproj-downgrade with one thread and
# with its default, on generated projects; writes the "Browser edition"
# section of bench/results.md. Run it on an otherwise quiet machine: figures
# taken under a load average above 2 are marked as indications.
#
#   bench/run-web.sh                               # 100 MB and 500 MB, 3 rounds
#   BENCH_SIZES="100" BENCH_ROUNDS=1 bench/run-web.sh
#
# BENCH_PREVIOUS=COMMIT also runs that commit's edition and command line
# (bench/build-baseline.sh) beside these, BENCH_CPUS=0,1 runs everything on
# those processors only (as on a machine with that many cores), and
# BENCH_SETTLE_SECONDS (default 60) bounds each run's wait for a quiet load.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build/bench"
out="${BENCH_OUT:-$here/out}"
mkdir -p "$out"

cmake -S "$root/native" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVTPROJ_BUILD_APP=OFF -DVTPROJ_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 vtproj-downgrade >/dev/null
"$root/scripts/build-web.sh"
[[ -x "$out/gen_project" ]] || g++ -O2 -std=c++20 -o "$out/gen_project" "$here/gen_project.cpp"

extra=(--settle-seconds "${BENCH_SETTLE_SECONDS:-60}")
if [[ -n ${BENCH_PREVIOUS:-} ]]; then
  previous=$("$here/build-baseline.sh" "$BENCH_PREVIOUS" --web)
  extra+=(--previous-web "$previous/build/web" --previous-tool "$previous/build/bench/vtproj-downgrade"
          --previous-name "previous build ($BENCH_PREVIOUS)")
fi
pin=()
[[ -n ${BENCH_CPUS:-} ]] && pin=(taskset -c "$BENCH_CPUS")

exec "${pin[@]}" node "$here/web.mjs" --tool "$build/vtproj-downgrade" --generator "$out/gen_project" \
  --out "$out" --results "$here/results.md" \
  --sizes "${BENCH_SIZES:-100 500}" --rounds "${BENCH_ROUNDS:-3}" "${extra[@]}"
