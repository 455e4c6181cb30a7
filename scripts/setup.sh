#!/usr/bin/env bash
# Installs what building, running and testing need: Debian packages (only the
# missing ones) and the page's npm packages (only when the lock file changed).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # native build
  build-essential cmake ninja-build pkg-config libgtest-dev
  zlib1g-dev libisal-dev libbrotli-dev brotli libtomlplusplus-dev nlohmann-json3-dev
  libgtk-4-dev libwebkitgtk-6.0-dev
  # page build
  nodejs npm
  # real-window tests
  xvfb xauth xdotool webkit2gtk-driver dbus python3-dbus python3-gi openbox x11-utils imagemagick
  # the Debian package and its checks
  dpkg-dev file lintian desktop-file-utils appstream shared-mime-info libglib2.0-bin
  devscripts binutils
  # benchmark
  pigz libdeflate-tools hyperfine time
  # browser edition: WebAssembly compiler (its optimizer needs node-acorn),
  # and the three browser engines its tests drive: Chromium (chromedriver),
  # Firefox ESR (over WebDriver BiDi) and WebKitGTK's MiniBrowser
  # (WebKitWebDriver, above, under Xvfb)
  emscripten node-acorn chromium chromium-driver firefox-esr libwebkit2gtk-4.1-0
  # its tests unpack a "Download All" archive as a user would
  unzip
  # sanitizer build and fuzzing: clang with its sanitizer and libFuzzer
  # runtimes, llvm-symbolizer for readable reports, ccache for rebuilds
  clang libclang-rt-14-dev llvm ccache
)

missing=()
for package in "${packages[@]}"; do
  [[ "$package" == nodejs || "$package" == npm ]] && command -v "${package/nodejs/node}" >/dev/null && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# zlib's source, which the browser edition's engine is compiled with, and
# libdeflate's (the version our patch is for), which both builds compress
# with, so the desktop's and the browser's copies are the same bytes
# whatever the distribution ships.
scripts/fetch-source-package.sh zlib build/zlib-source zlib.h
scripts/fetch-source-package.sh libdeflate build/libdeflate-source libdeflate.h 1.14 \
  89e7df898c37c3427b0f39aadcf733731321a278771d20fc553f92da8d4808ac \
  native/third_party/libdeflate/libdeflate-1.14-compress-part.patch

# npm ci only when node_modules does not match the lock file.
if ! cmp -s page/package-lock.json page/node_modules/.package-lock.json.installed 2>/dev/null; then
  (cd page && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
  cp page/package-lock.json page/node_modules/.package-lock.json.installed
fi
