#!/usr/bin/env bash
# Fetches one of the distribution's source packages into a folder of build/
# (apt-get source: its checksums are verified and it is unpacked by
# dpkg-source), optionally pinned to an upstream version whose original
# tarball must have a known SHA-256, and with a patch of ours applied. The
# browser edition's engine compiles zlib from such a folder, and both builds
# compile libdeflate from one. Without any source index configured, a
# deb-src entry is added that mirrors the release's archive as the system
# already has it (same addresses, suites and components).
#
#   scripts/fetch-source-package.sh PACKAGE FOLDER HEADER [UPSTREAM SHA256 [PATCH]]
#
# HEADER is a file the unpacked source must have (its folder is the
# source's). UPSTREAM picks the newest Debian revision of that upstream
# version; SHA256 is its .orig tarball's. PATCH (applied with -p1, no fuzz)
# is part of what was fetched: a changed patch fetches the source afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
(($# == 3 || $# == 5 || $# == 6)) || { echo "usage: $0 PACKAGE FOLDER HEADER [UPSTREAM SHA256 [PATCH]]" >&2; exit 2; }
package=$1 destination=$2 header=$3 upstream=${4:-} orig_sha256=${5:-} patch_file=${6:-}
name="fetch-source-package: $package"

# What the unpacked folder was made from; it is kept while that is unchanged.
wanted="$package ${upstream:-any}${patch_file:+ $(sha256sum "$patch_file" | cut -d' ' -f1)}"
[[ -f $destination/unpacked && $(cat "$destination/unpacked") == "$wanted" ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
deb_src_list=/etc/apt/sources.list.d/vtproj-deb-src.sources

# The enabled deb822 entries of this release's archive (suites named after
# the release), as deb-src entries.
deb_src_entries() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file && $file != "$deb_src_list" ]] || continue
    awk -v codename="$codename" '
      function flush(   i, n, parts, suites) {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && uris != "") {
          n = split(suite_list, parts, /[ \t]+/)
          suites = ""
          for (i = 1; i <= n; i++)
            if (parts[i] == codename || index(parts[i], codename "-") == 1) suites = suites " " parts[i]
          if (suites != "") {
            print "Types: deb-src"
            print "URIs: " uris
            print "Suites:" suites
            print "Components: " components
            if (signed != "") print "Signed-By: " signed
            print ""
          }
        }
        types = uris = suite_list = components = signed = enabled = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        field = tolower($1); sub(/:$/, "", field)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (field == "types") types = value
        else if (field == "uris") uris = value
        else if (field == "suites") suite_list = value
        else if (field == "components") components = value
        else if (field == "signed-by") signed = value
        else if (field == "enabled") enabled = tolower(value)
      }
      END { flush() }
    ' "$file"
  done
}

# One-line entries (sources.list) of the release's archive, as deb-src lines.
deb_src_lines() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk -v codename="$codename" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) while ($i !~ /\]$/) i++
        suite = $(i + 2)
        if (suite == codename || index(suite, codename "-") == 1) { sub(/^deb/, "deb-src"); print }
      }
    ' "$file"
  done
}

if ! apt-cache showsrc "$package" 2>/dev/null | grep -q "^Package: $package\$"; then
  if [[ ! -f $deb_src_list ]]; then
    entries=$(deb_src_entries)
    lines=$(deb_src_lines)
    if [[ -z $entries && -z $lines ]]; then
      echo "$name: no apt source of the $codename archive to mirror" >&2
      exit 1
    fi
    echo "$name: adding deb-src entries for the $codename archive"
    [[ -n $entries ]] && printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$deb_src_list" >/dev/null
    [[ -n $lines ]] && printf '%s\n' "$lines" | "${sudo_cmd[@]}" tee "${deb_src_list%.sources}.list" >/dev/null
  fi
  # Another apt may hold the lists' lock for a while: wait for it.
  "${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
fi

# The newest version whose files the archive serves (a security update's
# index may name source files that its archive does not hold).
versions=$(apt-cache showsrc "$package" | awk '$1 == "Version:" { print $2 }' | sort -urV)
if [[ -n $upstream ]]; then
  # Debian revisions of that upstream version, with or without an epoch.
  versions=$(printf '%s\n' $versions | grep -E "^([0-9]+:)?${upstream//./\\.}-" || true)
fi
fetched=
for version in $versions; do
  rm -rf "$destination"
  mkdir -p "$destination"
  if (cd "$destination" && apt-get source -qq "$package=$version" 2>&1); then
    fetched=$version
    break
  fi
  echo "$name $version could not be fetched; trying an older version" >&2
done
[[ -n $fetched ]] || { echo "$name: no source${upstream:+ of version $upstream} could be fetched" >&2; exit 1; }
if [[ -n $orig_sha256 ]]; then
  orig=$(ls "$destination"/"${package}"_*.orig.tar.* 2>/dev/null | head -n 1)
  if [[ -z $orig || $(sha256sum "$orig" | cut -d' ' -f1) != "$orig_sha256" ]]; then
    echo "$name $fetched: its original tarball is not the one expected (SHA-256 $orig_sha256)" >&2
    exit 1
  fi
fi
headers=("$destination"/*/"$header")
if [[ ${#headers[@]} -ne 1 || ! -f ${headers[0]} ]]; then
  echo "$name: apt-get source left no single $header in $destination" >&2
  exit 1
fi
if [[ -n $patch_file ]]; then
  source_dir=$(dirname "${headers[0]}")
  if ! patch -d "$source_dir" -p1 -F0 --forward --batch --no-backup-if-mismatch --quiet < "$patch_file"; then
    echo "$name $fetched: $patch_file does not apply" >&2
    exit 1
  fi
fi
echo "$wanted" > "$destination/unpacked"
