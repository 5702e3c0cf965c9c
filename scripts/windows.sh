#!/usr/bin/env bash
# The Windows build from Linux: cross-builds Waystation with mingw-w64 against the Qt for Windows
# in ../shared/windows/, runs its tests under Wine and packs the NSIS installer.
#   scripts/windows.sh [--tests all|quick] [--no-installer]
# "quick" runs every suite that passes under Wine but four slow window suites (CI runs these);
# "all" (the default) every suite built for Windows. The Qt, RtMidi, GoogleTest and the Wine prefix are kept
# in $WAYSTATION_WINDOWS_CACHE (default ~/.cache/waystation-windows), outside the clone.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
tests=all
installer=1
while [ $# -gt 0 ]; do
  case "$1" in
    --tests) tests=$2; shift 2 ;;
    --no-installer) installer=0; shift ;;
    *) echo "usage: scripts/windows.sh [--tests all|quick] [--no-installer]" >&2; exit 2 ;;
  esac
done
case "$tests" in all|quick) ;; *) echo "--tests takes all or quick" >&2; exit 2 ;; esac

cache=${WAYSTATION_WINDOWS_CACHE:-$HOME/.cache/waystation-windows}
shared=$here/../shared/windows
jobs=$(nproc)
mkdir -p "$cache"
scripts/setup.sh
toolchain_gcc=/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-g++-posix -dumpversion)

# Qt for Windows: the archive beside the clone, or built from Debian's sources without it.
Q=$cache/qt6-mingw
if [ ! -f "$Q/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  archive=$shared/qt6.4.2-mingw-w64-x86_64.tar.xz
  if [ ! -f "$archive" ]; then
    echo "== building Qt for Windows from Debian's sources (30-40 minutes on 2 cores) ==" >&2
    bash "$shared/build-qt-mingw.sh" "$cache/qt-work"
    archive=$cache/qt-work/qt6.4.2-mingw-w64-x86_64.tar.xz
  fi
  tar -xJf "$archive" -C "$cache"
fi
chain=$Q/share/mingw-w64-x86_64.cmake
# RtMidi and GoogleTest go into Qt's folder, which the cross build searches for libraries.
deps=$Q

# RtMidi with its WinMM backend alone, from Debian's source package, and a pkg-config file for it.
if [ ! -f "$deps/lib/librtmidi.a" ]; then
  mkdir -p "$cache/src" "$deps/lib/pkgconfig" "$deps/include/rtmidi"
  if [ -z "$(find "$cache/src" -maxdepth 1 -type d -name 'rtmidi-*' 2>/dev/null)" ]; then
    if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list 2>/dev/null; then
      SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
      $SUDO apt-get update -qq
    fi
    (cd "$cache/src" && apt-get source -qq rtmidi >/dev/null 2>&1)
  fi
  rt=$(find "$cache/src" -maxdepth 1 -type d -name 'rtmidi-*' | head -n1)
  x86_64-w64-mingw32-g++-posix -O2 -std=c++17 -D__WINDOWS_MM__ -DUNICODE -D_UNICODE -c "$rt/RtMidi.cpp" \
    -o "$cache/src/RtMidi.o"
  x86_64-w64-mingw32-ar rcs "$deps/lib/librtmidi.a" "$cache/src/RtMidi.o"
  cp "$rt/RtMidi.h" "$deps/include/rtmidi/"
  cat > "$deps/lib/pkgconfig/rtmidi.pc" <<EOF
prefix=$deps
Name: rtmidi
Description: RtMidi with WinMM
Version: 5.0.0
Cflags: -I\${prefix}/include/rtmidi
Libs: -L\${prefix}/lib -lrtmidi -lwinmm
EOF
fi

# GoogleTest from the sources Debian installs.
if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$cache/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$chain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$cache/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$cache/gtest-build" >/dev/null
fi

# Wine: its own prefix in the cache; the DLLs from Qt, the compiler and mingw's runtime.
export WINEPREFIX=$cache/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$Q/bin;$toolchain_gcc;/usr/x86_64-w64-mingw32/lib"
wine=/usr/lib/wine/wine64
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
fi

build=build-windows
echo "== configure and build for Windows ==" >&2
if [ ! -f "$build/build.ninja" ]; then
  PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$Q/lib/cmake/Qt6/qt.toolchain.cmake" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$chain" \
    -DGTest_DIR="$deps/lib/cmake/GTest" \
    -DWAYSTATION_BENCHMARKS=OFF -DWAYSTATION_WINE="$wine" -DWAYSTATION_WINDOWS_QT="$Q" \
    -DWAYSTATION_WINDOWS_RUNTIME="$toolchain_gcc;/usr/x86_64-w64-mingw32/lib" >/dev/null
fi
cmake --build "$build" -j "$jobs"

echo "== tests under Wine ($tests) ==" >&2
status=0
# quick: every suite but the slow window suites and the three that fail under Wine: the window's
# layout suites (Wine's fonts are wider) and the command-line script that ends a transfer by
# SIGINT (which Wine does not turn into a console event).
selection=()
[ "$tests" = quick ] && selection=(-E '^(cli_tests|ui_StartupTest|ui_WindowTest|ui_LibraryFilesTest|ui_UndoTest|ui_LibrarianTest|ui_KeysTest)$')
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${selection[@]}" || status=1

if [ "$installer" = 1 ]; then
  echo "== installer ==" >&2
  (cd "$build" && cpack -G NSIS >/dev/null) || status=1
  ls "$build"/waystation-*-win64.exe 2>/dev/null || status=1
fi
exit $status
