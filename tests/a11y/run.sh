#!/usr/bin/env bash
# Runs the accessibility walk: a virtual X server, a private D-Bus session with the AT-SPI bus and
# registry in it, the host program with Qt's accessibility bridge on, and the walk as the client.
set -euo pipefail
host=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # Debian's, which has pyatspi
# In the sanitized build: the X platform's keyboard library (libxkbcommon-x11) hands strndup a
# length past its string's end, which the strict string checks report; the rest stays checked.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
exec xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  trap "kill $launcher 2>/dev/null" EXIT
  export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
  "$0" "$1" "$2"
' "$python" "$here/bus_walk.py" "$host"
