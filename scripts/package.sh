#!/usr/bin/env bash
# Builds the Debian packages (vantorel_<version>_amd64.deb for users, vantorel-tools_… for
# operators) and checks the user's package as installed: unpacked into a temporary root, its
# program answers --version and --help without a display, refuses an unknown option, opens its
# login window offscreen with the installed styles, and its menu entry and metadata validate.
#   scripts/package.sh [BUILDDIR]      (default: build; the packages are left in BUILDDIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}

bash "$root/scripts/build.sh" "$build" vantorel unit-sim sign-release history-fill identity-key
# The files' times in the packages are the commit's, so that one commit gives one package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$build/vantorel_${version}_$arch.deb"
tools="$build/vantorel-tools_${version}_$arch.deb"

fail() { echo "package check: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Packed twice from the same build: the same bytes both times, or something in them is not the
# source's (a time, an order, a path).
(cd "$build" && cpack -G DEB >/dev/null)
mkdir "$tmp/first"
cp "$deb" "$tools" "$tmp/first/"
sleep 1 # a second later: a time of packing would show
(cd "$build" && cpack -G DEB >/dev/null)
for p in "$deb" "$tools"; do
  cmp -s "$p" "$tmp/first/$(basename "$p")" || fail "$(basename "$p") differs when packed again from the same build"
done
echo "built $deb and $tools (the same bytes when packed again)"
dpkg-deb -x "$deb" "$tmp/root"
dpkg-deb -x "$tools" "$tmp/tools"
program="$tmp/root/usr/bin/vantorel"

[ -x "$program" ] || fail "no usr/bin/vantorel"
# Nothing of where it was built: from another folder the same commit gives the same program.
for f in "$program" "$tmp/tools/usr/bin/"*; do
  ! grep -aqF -e "$root" -e "$build" "$f" || fail "$(basename "$f") holds the path it was built in"
done
[ ! -e "$tmp/root/usr/bin/unit-sim" ] || fail "unit-sim is in the user's package"
[ -x "$tmp/tools/usr/bin/unit-sim" ] || fail "unit-sim is not in the tools package"
# The operator's script finds the SQL it applies where the package puts it.
[ -f "$tmp/tools/usr/share/vantorel/db/accounts.sql" ] || fail "the cloud's SQL is not in the tools package"
{ "$tmp/tools/usr/bin/vantorel-cloud" 2>&1 || true; } | grep -q "cloud.sh setup DATABASE" || fail "vantorel-cloud does not answer"
for needed in libqt6sql6-sqlite qt6-qpa-plugins libqt6widgets6 libmariadb3; do
  dpkg-deb -f "$deb" Depends | grep -q "$needed" || fail "Depends lacks $needed"
done
! dpkg-deb -f "$deb" Depends | grep -q libqt6sql6-mysql || fail "the program depends on a driver it never loads"
dpkg-deb -f "$tools" Depends | grep -q libqt6sql6-mysql || fail "unit-sim's database driver is not a dependency of the tools"

# The bridge: in the package, without the widget library, started by the window program and by
# the user's service.
bridge="$tmp/root/usr/bin/vantorel-bridge"
[ -x "$bridge" ] || fail "no usr/bin/vantorel-bridge"
! readelf -d "$bridge" | grep -q "libQt6Widgets" || fail "the bridge links the widget library"
unit="$tmp/root/usr/lib/systemd/user/vantorel-bridge.service"
[ -f "$unit" ] || fail "no systemd user unit for the bridge"
grep -qx "ExecStart=vantorel --bridge" "$unit" || fail "the bridge's unit does not start vantorel --bridge"
if command -v systemd-analyze >/dev/null; then
  sed "s#^ExecStart=vantorel#ExecStart=$program#" "$unit" >"$tmp/vantorel-bridge.service"
  problems=$(systemd-analyze verify --man=no "$tmp/vantorel-bridge.service" 2>&1) || fail "the bridge's unit: $problems"
  [ -z "$problems" ] || fail "the bridge's unit: $problems"
fi

# No display at all for the command line; a settings folder of its own.
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" VANTOREL_NO_KEYCHAIN=1
got=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" --version)
[ "$got" = "vantorel $version" ] || fail "--version printed '$got'"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" --help | grep -q -- "--export-history FROM TO FILE" ||
  fail "--help does not list --export-history"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" --no-such-option 2>"$tmp/refused" || code=$?
[ "$code" = 2 ] && grep -q "Unknown option: no-such-option" "$tmp/refused" || fail "an unknown option gave $code"
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --bridge --help | grep -q -- "--remember-broker-password" ||
  fail "vantorel --bridge --help does not answer from the installed bridge"

# The window, offscreen, with a configuration whose servers are on loopback (never reached: it
# stays at the login window). It must find the installed styles and show the login window.
mkdir -p "$tmp/config/Vantorel"
cat >"$tmp/config/Vantorel/vantorel.ini" <<INI
[database]
host=127.0.0.1
port=9
name=vantorel
user=nobody
password=unused
INI
chmod 600 "$tmp/config/Vantorel/vantorel.ini"
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="vantorel.run.debug=true" timeout 10 "$program" >"$tmp/run.log" 2>&1 || true
grep -q "login window shown" "$tmp/run.log" || { cat "$tmp/run.log" >&2; fail "no login window"; }
grep -q "styles \"$tmp/root/usr/share/vantorel/styles/\"" "$tmp/run.log" || { cat "$tmp/run.log" >&2; fail "styles not from the package"; }
grep -q "configuration \"$tmp/config/Vantorel/vantorel.ini\"" "$tmp/run.log" || { cat "$tmp/run.log" >&2; fail "the user's configuration was not read"; }
if grep -q "^vantorel\.style:" "$tmp/run.log"; then cat "$tmp/run.log" >&2; fail "a style did not load"; fi

desktop-file-validate "$tmp/root/usr/share/applications/io.github.vantorel.Vantorel.desktop" || fail "desktop file"
appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/io.github.vantorel.Vantorel.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
for icon in scalable/apps/io.github.vantorel.Vantorel.svg 48x48/apps/io.github.vantorel.Vantorel.png \
            256x256/apps/io.github.vantorel.Vantorel.png; do
  [ -s "$tmp/root/usr/share/icons/hicolor/$icon" ] || fail "no icon $icon"
done
zcat "$tmp/root/usr/share/man/man1/vantorel.1.gz" | grep -q -- "export\\\\-history" || fail "manual page"
echo "package check: passed ($deb)"
