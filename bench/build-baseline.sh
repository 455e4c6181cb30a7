#!/usr/bin/env bash
# Builds an earlier commit of this repository for the benchmarks to run side
# by side with the current tree: its command line and, with --web, its
# browser edition, in BENCH_OUT (default bench/out)/baseline-COMMIT. The
# source packages already fetched (build/*-source) and the page's npm
# packages are shared with the current tree. Prints the folder.
#
#   bench/build-baseline.sh COMMIT [--web]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="${BENCH_OUT:-$here/out}"
commit=$(git -C "$root" rev-parse --short=12 "${1:?usage: $0 COMMIT [--web]}^{commit}")
web=${2:-}
folder="$out/baseline-$commit"
mkdir -p "$folder"
if [[ ! -f $folder/native/CMakeLists.txt ]]; then
  git -C "$root" archive "$commit" | tar -x -C "$folder"
fi
mkdir -p "$folder/build"
for source in "$root"/build/*-source; do
  [[ -e $folder/build/$(basename "$source") ]] || ln -s "$source" "$folder/build/$(basename "$source")"
done
[[ -e $folder/page/node_modules ]] || ln -s "$root/page/node_modules" "$folder/page/node_modules"
cmake -S "$folder/native" -B "$folder/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVTPROJ_BUILD_APP=OFF -DVTPROJ_BUILD_TESTS=OFF >/dev/null
ninja -C "$folder/build/bench" -j2 vtproj-downgrade >/dev/null
if [[ $web == --web ]]; then
  (cd "$folder/page" && npm run generate --silent >/dev/null)
  "$folder/scripts/build-web.sh" >/dev/null
fi
echo "$folder"
