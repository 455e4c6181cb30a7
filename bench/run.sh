#!/usr/bin/env bash
# Builds the command line in release mode and runs the side-by-side benchmark.
# Scratch files go to bench/out (git-ignored) unless BENCH_OUT names another
# folder; the figures are written to bench/results.md.
#
#   bench/run.sh            # 10 MB, 100 MB and 500 MB of XML, 5 rounds each
#   BENCH_SIZES="10" BENCH_ROUNDS=1 bench/run.sh   # a quick look
#
# BENCH_PREVIOUS=COMMIT also runs that commit's build (bench/build-baseline.sh)
# beside this one, BENCH_LEVEL7=1 this tree built at deflate level 7, and
# BENCH_CPUS=0,1 runs everything on those processors only, as on a machine
# with that many cores.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build/bench"
out="${BENCH_OUT:-$here/out}"
mkdir -p "$out"

missing=()
for tool in gzip sed pigz libdeflate-gzip /usr/bin/time cmake ninja g++ python3; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "missing tools: ${missing[*]} (Debian: pigz libdeflate-tools time cmake ninja-build g++ python3)" >&2
  exit 1
fi

cmake -S "$root/native" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVTPROJ_BUILD_APP=OFF -DVTPROJ_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 vtproj-downgrade >/dev/null
g++ -O2 -std=c++20 -o "$out/gen_project" "$here/gen_project.cpp"

extra=()
if [[ -n ${BENCH_PREVIOUS:-} ]]; then
  previous=$("$here/build-baseline.sh" "$BENCH_PREVIOUS")
  extra+=(--previous "$previous/build/bench/vtproj-downgrade" --previous-name "previous build ($BENCH_PREVIOUS)")
fi
if [[ -n ${BENCH_LEVEL7:-} ]]; then
  cmake -S "$root/native" -B "$build-level7" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVTPROJ_BUILD_APP=OFF -DVTPROJ_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS=-DVTPROJ_BLOCK_DEFLATE_LEVEL=7 >/dev/null
  ninja -C "$build-level7" -j2 vtproj-downgrade >/dev/null
  extra+=(--level7 "$build-level7/vtproj-downgrade")
fi
[[ -n ${BENCH_CPUS:-} ]] && extra+=(--cpus "$BENCH_CPUS")

exec python3 "$here/bench.py" --tool "$build/vtproj-downgrade" --generator "$out/gen_project" \
  --out "$out" --results "$here/results.md" \
  --sizes "${BENCH_SIZES:-10 100 500}" --rounds "${BENCH_ROUNDS:-5}" "${extra[@]}"
