#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks what a desktop reads from it (desktop
# entry, AppStream metainfo, file types, icon, manual pages), then builds the Debian package and
# runs lintian on it: any check that fails, a lintian error among them, fails the run.
#   scripts/check-install.sh [BUILD_DIR]    (build by default)
set -uo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
id=org.waystation.Waystation
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"

passed=0
failed=0
check() {
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
    head -40 "$work/out"
  fi
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "install checks: 0 passed, 1 failed"
  exit 1
fi
share="$prefix/share"

check "desktop entry" desktop-file-validate "$share/applications/$id.desktop"
check "AppStream metainfo" appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
metainfo_version() {
  local version
  version="$(sed -n 's/^project(Waystation VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml"
}
check "metainfo carries the project version" metainfo_version
check "file types are well-formed" xmllint --noout "$share/mime/packages/waystation.xml"
check "file types database" update-mime-database "$share/mime"
# Each extension maps to a type the desktop entry opens.
file_types_open_in_the_window() {
  local ext type
  for ext in asa vxp syx; do
    type="$(sed -n "s/^\([^:]*\):\*\.$ext\$/\1/p" "$share/mime/globs")"
    [ -n "$type" ] || { echo "no type for .$ext"; return 1; }
    grep -q "^MimeType=.*$type;" "$share/applications/$id.desktop" || { echo "$type not in the desktop entry"; return 1; }
  done
}
check "file types open in the window" file_types_open_in_the_window
icons_present() {
  local size
  test -s "$share/icons/hicolor/scalable/apps/$id.svg" || return 1
  xmllint --noout "$share/icons/hicolor/scalable/apps/$id.svg" || return 1
  for size in 16 22 24 32 48 64 128 256; do
    file "$share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size" || return 1
  done
}
check "icons" icons_present
# man prints troff's complaints on stderr: none may appear.
man_page_clean() {
  local page=$1 errors
  errors="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$errors" ] || { echo "$errors"; return 1; }
  MANWIDTH=80 man -l "$page" | grep -q "^NAME"
}
for program in waystation waystation-cli waystation-sim; do
  check "manual page of $program" man_page_clean "$share/man/man1/$program.1.gz"
  check "$program --version without a display" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$prefix/bin/$program" --version
done

# The LV2 plugin: lv2ls finds the installed bundle, lv2info describes its ports, and nothing of
# Qt is linked into it.
bundle="$prefix/lib/lv2/waystation-recall.lv2"
check "lv2ls lists Waystation Recall" bash -c "LV2_PATH='$prefix/lib/lv2' lv2ls | grep -qx 'https://waystation.org/lv2/recall'"
check "lv2info describes its ports" bash -c "LV2_PATH='$prefix/lib/lv2' lv2info https://waystation.org/lv2/recall | grep -q 'Take from synthesizer'"
check "the plugin links no Qt" bash -c "! ldd '$bundle/waystation-recall.so' | grep libQt"

# The Debian package: dependencies from dpkg-shlibdeps, then lintian (errors fail).
rm -f "$build"/waystation_*.deb
if (cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1; then
  deb="$(ls "$build"/waystation_*.deb)"
  check "package depends on the Qt and RtMidi libraries" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -q libqt6widgets6 && dpkg-deb -f '$deb' Depends | grep -q librtmidi"
  check "package holds the copyright file and the changelog" \
    bash -c "dpkg-deb -c '$deb' | grep -q './usr/share/doc/waystation/copyright' && dpkg-deb -c '$deb' | grep -q './usr/share/doc/waystation/changelog.gz'"
  check "package holds the LV2 bundle" \
    bash -c "dpkg-deb -c '$deb' | grep -q './usr/lib/lv2/waystation-recall.lv2/waystation-recall.so'"
  # Warnings and notes are shown; errors fail.
  lintian_clean() { lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1; }
  check "lintian finds no error" lintian_clean
  sed 's/^/lintian: /' "$work/lintian.txt"
else
  failed=$((failed + 1))
  echo "FAILED: cpack -G DEB"
  tail -40 "$work/cpack.log"
fi

echo "install checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
