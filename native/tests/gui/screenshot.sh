#!/bin/sh
# Writes a picture of the application's window, title bar included, as a
# desktop shows it: screenshot.sh <application> <output.png>
set -eu
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
app=$(realpath "$1")
out=$2
title="Vantreel 25.6.0 Project Downgrade Tool"
openbox >/dev/null 2>&1 &
manager=$!
sleep 1 # let the window manager take over the display first
GTK_A11Y=none NO_AT_BRIDGE=1 "$app" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid $manager 2>/dev/null || true' EXIT
window=$(xdotool search --sync --onlyvisible --name "^$title\$" | tail -n 1)
xdotool windowmove --sync "$window" 40 40
sleep 3 # the page asks for its texts, then draws
# xwininfo's absolute position is the client area's, inside the frame.
info=$(xwininfo -id "$window")
X=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
Y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
WIDTH=$(echo "$info" | sed -n 's/.*Width: *//p')
HEIGHT=$(echo "$info" | sed -n 's/.*Height: *//p')
# left, right, top, bottom of the window manager's frame
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
set -- $extents
left=$1 right=$2 top=$3 bottom=$4
import -window root -crop "$((WIDTH + left + right))x$((HEIGHT + top + bottom))+$((X - left))+$((Y - top))" +repage "$out"
echo "wrote $out"
