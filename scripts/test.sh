#!/usr/bin/env bash
# Installs what is missing, runs the fuzz targets briefly, builds the release and the sanitizer
# configuration, runs every test, checks the release's install and Debian package, and
# cross-builds the Windows version, tests it under Wine and packs its installer.
#   scripts/test.sh                 all of that
#   scripts/test.sh --under-load    the release's tests alone, with every core kept busy
#                                   (scripts/test-under-load.sh; further arguments go to ctest)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--under-load" ]; then
  shift
  exec scripts/test-under-load.sh "$@"
fi
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
scripts/fuzz.sh --seconds 20 || status=1
for config in release asan; do
  scripts/build.sh "$config"
  dir=build; [ "$config" = asan ] && dir=build-asan
  echo "== tests ($config) =="
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=1
  if [ "$config" = release ]; then
    echo "== install and package (release) =="
    scripts/check-install.sh "$dir" || status=1
  fi
done
# The Windows build from the same sources, its quick suites under Wine (scripts/windows.sh runs
# them all).
echo "== Windows (mingw-w64, Wine) =="
scripts/windows.sh --tests quick || status=1
exit $status
