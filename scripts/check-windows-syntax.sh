#!/usr/bin/env bash
# Compiles every source file with a Windows branch (Q_OS_WIN) for Windows, syntax only, with
# MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix) over this machine's Qt headers; no Qt for Windows
# is needed, so nothing is linked. The generated headers come from a configured, built build.
#   scripts/check-windows-syntax.sh [BUILDDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || { echo "needs $cxx (apt-get install g++-mingw-w64-x86-64-posix)" >&2; exit 2; }
qt=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
includes=(-I"$root/src" -I"$build/src/generated" -I"$build/src/vantorel_core_autogen/include"
          -I"$build/src/vantorel_gui_autogen/include" -I"$qt")
for module in QtCore QtGui QtWidgets QtNetwork QtSql QtConcurrent QtCharts; do includes+=(-I"$qt/$module"); done
status=0
while read -r file; do
  if "$cxx" -std=c++20 -fsyntax-only -Wno-attributes -DQT_NO_CAST_TO_ASCII -DQT_USE_QSTRINGBUILDER \
       -DVANTOREL_DATA_FROM_PROGRAM='"../share/vantorel"' "${includes[@]}" "$root/$file"; then
    echo "ok      $file"
  else
    echo "FAILED  $file"; status=1
  fi
done < <(cd "$root" && grep -rl "Q_OS_WIN" src)
exit $status
