#!/usr/bin/env bash
# Fetches the distribution's zlib source package into build/zlib-source
# (apt-get source: its checksums are verified and it is unpacked by
# dpkg-source). The browser edition's engine compiles zlib from it, so it
# inflates exactly as the desktop program does. Without any source index
# configured, a deb-src entry is added that mirrors the release's archive as
# the system already has it (same addresses, suites and components).
set -euo pipefail
cd "$(dirname "$0")/.."
destination=build/zlib-source
[[ -f $destination/unpacked ]] && exit 0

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

if ! apt-cache showsrc zlib 2>/dev/null | grep -q '^Package: zlib'; then
  if [[ ! -f $deb_src_list ]]; then
    entries=$(deb_src_entries)
    lines=$(deb_src_lines)
    if [[ -z $entries && -z $lines ]]; then
      echo "fetch-zlib-source: no apt source of the $codename archive to mirror" >&2
      exit 1
    fi
    echo "fetch-zlib-source: adding deb-src entries for the $codename archive"
    [[ -n $entries ]] && printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$deb_src_list" >/dev/null
    [[ -n $lines ]] && printf '%s\n' "$lines" | "${sudo_cmd[@]}" tee "${deb_src_list%.sources}.list" >/dev/null
  fi
  # Another apt may hold the lists' lock for a while: wait for it.
  "${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
fi

# The newest version whose files the archive serves (a security update's
# index may name source files that its archive does not hold).
fetched=
for version in $(apt-cache showsrc zlib | awk '$1 == "Version:" { print $2 }' | sort -urV); do
  rm -rf "$destination"
  mkdir -p "$destination"
  if (cd "$destination" && apt-get source -qq "zlib=$version" 2>&1); then
    fetched=$version
    break
  fi
  echo "fetch-zlib-source: zlib $version could not be fetched; trying an older version" >&2
done
[[ -n $fetched ]] || { echo "fetch-zlib-source: no zlib source could be fetched" >&2; exit 1; }
if ! ls "$destination"/zlib-*/zlib.h >/dev/null 2>&1; then
  echo "fetch-zlib-source: apt-get source zlib left no zlib.h in $destination" >&2
  exit 1
fi
touch "$destination/unpacked"
