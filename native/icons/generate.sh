#!/usr/bin/env bash
# Renders the application icons from icon.svg (needs librsvg2-bin, icnsutils
# and imagemagick). The rendered files are kept in the repository, so building
# does not need these tools.
set -euo pipefail
cd "$(dirname "$0")"
render() { rsvg-convert -w "$1" -h "$1" icon.svg -o "$2"; }
render 32 32x32.png
render 64 64x64.png
render 128 128x128.png
render 256 128x128@2x.png
render 512 icon.png
# The browser edition's web app icons: the sizes installers ask for, and a
# full-bleed one for launchers that apply their own mask.
render 192 192x192.png
rsvg-convert -w 512 -h 512 icon-maskable.svg -o maskable-512x512.png
render 16 /tmp/icon-16.png
render 48 /tmp/icon-48.png
render 256 /tmp/icon-256.png
convert /tmp/icon-16.png 32x32.png /tmp/icon-48.png /tmp/icon-256.png icon.ico
png2icns icon.icns 32x32.png 128x128.png /tmp/icon-256.png icon.png >/dev/null
