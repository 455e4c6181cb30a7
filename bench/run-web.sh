#!/usr/bin/env bash
# Benchmarks the browser edition (build/web, brought up to date here) with
# 1, 2 and all deflate workers against vtproj-downgrade with one thread and
# with its default, on generated projects; writes the "Browser edition"
# section of bench/results.md. Run it on an otherwise quiet machine: figures
# taken under a load average above 2 are marked as indications.
#
#   bench/run-web.sh                               # 100 MB and 500 MB, 3 rounds
#   BENCH_SIZES="100" BENCH_ROUNDS=1 bench/run-web.sh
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

exec node "$here/web.mjs" --tool "$build/vtproj-downgrade" --generator "$out/gen_project" \
  --out "$out" --results "$here/results.md" \
  --sizes "${BENCH_SIZES:-100 500}" --rounds "${BENCH_ROUNDS:-3}"
