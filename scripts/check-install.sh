#!/usr/bin/env bash
# Checks what installing Skein delivers: the desktop entry and the AppStream metadata pass
# Debian's validators, `cmake --install` puts exactly the expected files in place, and the
# Debian package holds the same files, names its dependencies, runs, and passes Debian's
# package checker (lintian) without an error or a warning.
# Usage: scripts/check-install.sh [BUILD_DIR]   (default build-package; JOBS sets the parallelism)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
jobs=${JOBS:-$(nproc)}
id=org.skein_gopher.Skein
version=$(sed -n 's/^project(Skein VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() { echo "check-install: $*" >&2; exit 1; }

# The AppStream metadata, checked pedantically: an error or a warning fails; the pedantic
# notes are shown (the id's capitals are the desktop entry's name and stay).
validate_metainfo() {
  local said
  said=$(appstreamcli validate --pedantic --no-net "$1" 2>&1) || { echo "$said" >&2; fail "$1 does not validate"; }
  echo "$said"
  ! grep -Eq '^(E|W):' <<<"$said" || fail "$1 has errors or warnings"
}

echo "== validating the desktop entry, the AppStream metadata and the changelog"
desktop-file-validate "data/$id.desktop"
validate_metainfo "data/$id.metainfo.xml"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "data/$id.metainfo.xml" ||
  fail "the AppStream metadata lists no release $version with its date"
grep -q "<project_license>MIT</project_license>" "data/$id.metainfo.xml" ||
  fail "the AppStream metadata names no MIT licence"
[ "$(dpkg-parsechangelog -l data/debian/changelog -S Version)" = "$version" ] ||
  fail "data/debian/changelog has no entry for $version on top"

echo "== building without sanitizers in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKEIN_SANITIZE=OFF \
  -DSKEIN_TESTS=OFF -DSKEIN_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
expected=$(printf '%s\n' \
  usr/bin/skein \
  usr/libexec/skein/skein \
  usr/libexec/skein/skein-print.so \
  "usr/share/applications/$id.desktop" \
  "usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "usr/share/metainfo/$id.metainfo.xml" \
  usr/share/man/man1/skein.1.gz \
  usr/share/doc/skein/copyright \
  usr/share/doc/skein/changelog.gz | sort)

# Every file under the tree, and only those, is one of the expected ones; the installed
# entry and metadata still validate, and the program answers --version and --help and
# refuses an unknown option with status 2, all without a display.
check_tree() {
  local tree=$1 what=$2 files
  files=$(cd "$tree" && find . -type f -printf '%P\n' | sort)
  if [ "$files" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$files") >&2 || true
    fail "$what installs other files than expected (- missing, + unexpected)"
  fi
  desktop-file-validate "$tree/usr/share/applications/$id.desktop"
  validate_metainfo "$tree/usr/share/metainfo/$id.metainfo.xml" >/dev/null
  [ -x "$tree/usr/bin/skein" ] || fail "$what: usr/bin/skein is not executable"
  # What usr/bin/skein runs unless a running program takes its addresses; the answers below
  # come from it.
  [ -x "$tree/usr/libexec/skein/skein" ] || fail "$what: usr/libexec/skein/skein is not executable"
  # Printing is the module beside it, the one file that links Qt's print support: the program
  # loads it when the user prints, not at every start.
  local needed
  needed=$(readelf -d "$tree/usr/libexec/skein/skein")
  ! grep -q 'NEEDED.*libQt6PrintSupport' <<<"$needed" ||
    fail "$what: usr/libexec/skein/skein links Qt's print support itself"
  needed=$(readelf -d "$tree/usr/libexec/skein/skein-print.so")
  grep -q 'NEEDED.*libQt6PrintSupport' <<<"$needed" ||
    fail "$what: usr/libexec/skein/skein-print.so does not link Qt's print support"
  grep -qw skein_print_table <<<"$(nm -D --defined-only "$tree/usr/libexec/skein/skein-print.so")" ||
    fail "$what: usr/libexec/skein/skein-print.so does not export its table"
  # The page man shows for `man skein`, with every option of --help, and the changelog as
  # dpkg reads it.
  bash scripts/check-manual.sh "$tree/usr/bin/skein" "$tree/usr/share/man/man1/skein.1.gz" >/dev/null
  MANWIDTH=80 man -l "$tree/usr/share/man/man1/skein.1.gz" | grep -q "skein - Gopher and CSO phone-book client" ||
    fail "$what: man shows no skein(1)"
  [ "$(gzip -dc "$tree/usr/share/doc/skein/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
    fail "$what: the changelog has no entry for $version"
  grep -q "^License: MIT$" "$tree/usr/share/doc/skein/copyright" || fail "$what: the copyright names no MIT licence"
  local answer
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$tree/usr/bin/skein" --version)
  [ "$answer" = "skein $version" ] || fail "$what: --version says '$answer', the project is $version"
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$tree/usr/bin/skein" --help)
  [[ "$answer" == "Usage: skein "* ]] || fail "$what: --help prints no usage: '$answer'"
  local status=0
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$tree/usr/bin/skein" --no-such-option 2>&1) || status=$?
  [ "$status" -eq 2 ] && [[ "$answer" == *"unknown option '--no-such-option'"* ]] ||
    fail "$what: an unknown option ends with status $status and says '$answer'"
}

echo "== cmake --install into a temporary root"
DESTDIR="$root/install" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$root/install" "cmake --install"

echo "== cpack -G DEB"
rm -f "$build"/skein_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/skein_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single skein_*.deb"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = skein ] || fail "the package is not called skein"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libc6 xdg-utils; do
  # A package name stands alone or with a version: "libqt6core6 (>= 6.4.0)" or "libqt6core6t64".
  grep -Eq "(^|, )$needed(t64)?( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
dpkg-deb -x "$deb" "$root/deb"
check_tree "$root/deb" "the package"
echo "== lintian"
# Errors and warnings fail; the informational tags are shown. No tag is overridden: a
# complaint is mended in the package.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian finds errors or warnings in $deb"
echo "== xdg-mime makes the installed entry the gopher:// handler; xdg-open then starts skein"
desk=$root/desktop
mkdir -p "$desk/config" "$desk/data" "$desk/stub"
# The entry's Exec line starts whatever skein comes first in PATH: a stand-in that notes its
# arguments, so no display is needed.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "$SKEIN_OPENED"\n' > "$desk/stub/skein"
chmod +x "$desk/stub/skein"
on_desktop() {
  env -i PATH="$desk/stub:/usr/bin:/bin" HOME="$desk" XDG_CONFIG_HOME="$desk/config" \
    XDG_DATA_HOME="$desk/data" XDG_DATA_DIRS="$root/deb/usr/share" DISPLAY=:99 \
    SKEIN_OPENED="$desk/opened" "$@"
}
on_desktop xdg-mime default "$id.desktop" x-scheme-handler/gopher
handler=$(on_desktop xdg-mime query default x-scheme-handler/gopher)
[ "$handler" = "$id.desktop" ] || fail "xdg-mime names '$handler' as the gopher:// handler"
on_desktop xdg-open 'gopher://example.org:7070/0/a%20b'
[ "$(cat "$desk/opened" 2>/dev/null)" = 'gopher://example.org:7070/0/a%20b' ] ||
  fail "xdg-open did not hand the address to skein: '$(cat "$desk/opened" 2>/dev/null)'"

echo "check-install: $deb ($depends) is fine"
