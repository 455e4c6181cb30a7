#!/usr/bin/env bash
# Builds the Debian package from build/release and checks it as a user would
# meet it: lintian finds no errors; hardening-check finds the hardening on and
# the debug symbols show our hardening flags; unpacked into a scratch root, the command
# line converts a project and the window program opens and converts the
# project it is given; the installed desktop entry and metadata validate; and
# the file type maps a .vtproj to the program as its default handler.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
out=build/package
version=$(head -n1 VERSION)
app_id=com.vantreeltools.ProjectDowngradeTool
title="Vantreel 25.6.0 Project Downgrade Tool"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

step() { echo "test-package: $*"; }
fail() { echo "test-package: FAILED: $*" >&2; exit 1; }

# A small version-44 project.
project() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<Project Version="44">\n<Clip Name="a"/>\n</Project>\n' |
    gzip -c >"$1"
}

step "building the package"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$PWD/../package" >/dev/null)
arch=$(dpkg --print-architecture)
deb=$out/vantreel-project-downgrade-tool_${version}_${arch}.deb
[[ -f $deb ]] || fail "no $deb"
ls "$out"/vantreel-project-downgrade-tool-dbgsym_"${version}"_"${arch}".*deb >/dev/null ||
  fail "no debug symbols package"

step "lintian"
# Errors fail the test; warnings are shown. Hardening must be complete.
lintian_report=$scratch/lintian.txt
lintian --fail-on error --display-info "$deb" | tee "$lintian_report"
if grep -E '^[EWI]: .*hardening-no-' "$lintian_report"; then fail "hardening missing"; fi

step "unpacking into a scratch root"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in vtproj-downgrade vantreel-project-downgrade-tool; do
  [[ -x $root/usr/bin/$program ]] || fail "$program missing"
  file -b "$root/usr/bin/$program" | grep -q ", stripped" || fail "$program is not stripped"
  [[ -f $root/usr/share/man/man1/$program.1.gz ]] || fail "manual page of $program missing"
done
for completion in bash-completion/completions/vtproj-downgrade zsh/vendor-completions/_vtproj-downgrade \
  fish/vendor_completions.d/vtproj-downgrade.fish; do
  [[ -f $root/usr/share/$completion ]] || fail "$completion missing"
done

step "hardening-check"
# What the binaries show: everything but the two lines below must read "yes".
# Stack clash probes appear only in functions with large frames, and the
# control-flow property needs every object linked in to carry it, which
# Debian 12's own start files do not: for those two, the compile units of
# our own code must show the flags in their recorded options instead.
dbgsym_root=$scratch/dbgsym
dpkg-deb -x "$(ls "$out"/vantreel-project-downgrade-tool-dbgsym_"${version}"_"${arch}".*deb)" "$dbgsym_root"
for program in vtproj-downgrade vantreel-project-downgrade-tool; do
  report=$(hardening-check "$root/usr/bin/$program") || true
  echo "$report"
  for check in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding"; do
    grep -q "^ $check: yes" <<<"$report" || fail "$program: $check is not on"
  done
  build_id=$(readelf -n "$root/usr/bin/$program" | sed -n 's/^ *Build ID: //p')
  debug_file=$dbgsym_root/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  [[ -f $debug_file ]] || fail "$program: no debug symbols for build ID $build_id"
  producers=$(readelf --debug-dump=info "$debug_file" 2>/dev/null | grep -a "DW_AT_producer" | grep -a "GNU C++") ||
    fail "$program: no compile units of ours in its debug symbols"
  for flag in -fstack-clash-protection -fcf-protection; do
    if grep -av -- "$flag" <<<"$producers"; then fail "$program: compiled without $flag"; fi
  done
done

step "the command line converts a project"
work=$scratch/work
mkdir -p "$work"
project "$work/cli.vtproj"
"$root/usr/bin/vtproj-downgrade" "$work/cli.vtproj"
[[ -f $work/cli_fixed.vtproj ]] || fail "vtproj-downgrade wrote no copy"

step "the window opens and converts the project it is given"
project "$work/window.vtproj"
GTK_A11Y=none NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  dbus-run-session --config-file="$PWD/native/tests/gui/session-bus.conf" -- \
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" "$2" 2>"$4/window.log" &
    app=$!
    for _ in $(seq 600); do [[ -f $3 ]] && break; sleep 0.1; done
    window=$(xdotool search --onlyvisible --name "^$5\$" | tail -n1) || true
    [[ -n $window ]] && xdotool windowfocus --sync "$window" key ctrl+w
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill "$app" 2>/dev/null && { echo "the window did not close" >&2; exit 1; }
    wait "$app"' _ "$root/usr/bin/vantreel-project-downgrade-tool" "$work/window.vtproj" \
  "$work/window_fixed.vtproj" "$scratch" "$title" || { cat "$scratch/window.log" >&2; fail "window program"; }
[[ -f $work/window_fixed.vtproj ]] || { cat "$scratch/window.log" >&2; fail "the window wrote no copy"; }

step "desktop entry and metadata"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

step "a .vtproj opens with the program by default"
# GIO lists a desktop entry only when its program is on the PATH.
export PATH=$root/usr/bin:$PATH XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cp "$root/usr/share/mime/packages/$app_id.xml" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime"
cp "$root/usr/share/applications/$app_id.desktop" "$XDG_DATA_HOME/applications/"
update-desktop-database "$XDG_DATA_HOME/applications"
printf '[Default Applications]\napplication/x-vantreel-project=%s.desktop\n' "$app_id" \
  >"$XDG_CONFIG_HOME/mimeapps.list"
type=$(gio info -a standard::content-type "$work/cli.vtproj" | sed -n 's/^ *standard::content-type: //p')
[[ $type == application/x-vantreel-project ]] || fail "a .vtproj is \"$type\""
handlers=$(gio mime application/x-vantreel-project)
grep -q "^Default application for .*: $app_id.desktop\$" <<<"$handlers" &&
  grep -q "^Registered applications:" <<<"$handlers" && grep -q "^[[:space:]]*$app_id.desktop\$" <<<"$handlers" ||
  fail "the program is not the registered default handler: $handlers"
step "passed"
