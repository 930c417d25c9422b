#!/usr/bin/env bash
# Checks paint16 as an installed desktop program. First `make install` into a
# staging directory, whose desktop entry, AppStream metadata, man page and
# icons are validated, and `make uninstall` from it. Then `make package`: the
# .deb is checked with lintian, installed with apt-get, run from /usr/bin (the
# version and a replay) and removed again. Needs root, or sudo, for apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh install
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

passed=0
failed=0
# check DESCRIPTION COMMAND...: runs the command and counts the result.
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "check-install: FAILED: $what" >&2
  fi
}

work=$(mktemp -d "${TMPDIR:-/tmp}/paint16-install-XXXXXX")
installed_here=no
cleanup() {
  if [ "$installed_here" = yes ] && dpkg-query -W paint16 >/dev/null 2>&1; then
    "${as_root[@]}" apt-get remove -y -qq paint16 >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- make install into a DESTDIR ---------------------------------------------
stage=$work/stage
make install PREFIX=/usr DESTDIR="$stage" >/dev/null
share=$stage/usr/share

check "desktop-file-validate" desktop-file-validate "$share/applications/paint16.desktop"
check "the desktop entry opens a file" grep -qx 'Exec=paint16 %f' "$share/applications/paint16.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$share/metainfo/io.github.paint16.paint16.metainfo.xml"

man_warnings() {
  local out
  out=$(zcat "$share/man/man1/paint16.1.gz" | groff -ww -z -man 2>&1)
  [ -z "$out" ] || { echo "$out" >&2; return 1; }
}
check "groff -ww -z -man without warnings" man_warnings

icon_size() {
  local size=$1 icon=$share/icons/hicolor/$1x$1/apps/paint16.png
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || { echo "$icon: $(file -b "$icon" 2>&1)" >&2; return 1; }
}
for size in 16 32 48 64 128 256; do
  check "the ${size}x$size icon" icon_size "$size"
done

check "the staged binary runs" "$stage/usr/bin/paint16" --version
check "the copyright file" grep -q '^License: Expat' "$share/doc/paint16/copyright"
check "the README's screenshot" test -f "$share/doc/paint16/docs/screenshot.png"

make uninstall PREFIX=/usr DESTDIR="$stage" >/dev/null
left=$(find "$stage" -type f)
check "make uninstall removes every file" test -z "$left"
[ -z "$left" ] || echo "$left" >&2

# --- the Debian package ----------------------------------------------------------
make package >/dev/null
version=$(build/package/paint16 --version | awk '{print $2}')
deb=build/package/paint16_${version}_amd64.deb
check "make package gives $deb" test -f "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
check "dpkg-shlibdeps found the libraries" grep -q 'libsdl2' <<<"$depends"
check "dpkg-shlibdeps found giflib" grep -q 'libgif' <<<"$depends"

echo "lintian:"
lintian_out=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "${lintian_out:-  (nothing)}"
check "lintian reports no errors" test -z "$(grep '^E:' <<<"$lintian_out" || true)"

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
installed_here=yes
check "paint16 is found in /usr/bin" test "$(command -v paint16)" = /usr/bin/paint16
check "/usr/bin/paint16 --version" test "$(/usr/bin/paint16 --version)" = "paint16 $version"

# The installed README's screenshot replay gives its screenshot, byte for byte.
doc=/usr/share/doc/paint16/docs
run=$work/run
mkdir -p "$run"
replay_matches() {
  (cd "$run" && /usr/bin/paint16 --replay "$doc/screenshot.replay" --screenshot shot.png) &&
    cmp -s "$run/shot.png" "$doc/screenshot.png"
}
check "a replay from the installed binary" replay_matches

# A picture that one run saves opens from the command line in the next.
save_then_open() {
  printf 'mouse 220 30 1\nmouse 220 30 0\nmouse 0 0 0\n' >"$run/save.txt"  # Save at start-up writes NONAME
  printf 'mouse 0 0 0\n' >"$run/idle.txt"
  mkdir -p "$run/pics"
  (cd "$run/pics" && /usr/bin/paint16 --replay ../save.txt && mv NONAME house) &&
    (cd "$run" && /usr/bin/paint16 --replay idle.txt --screenshot opened.png pics/house) &&
    test -f "$run/opened.png"
}
check "PICTURE on the command line" save_then_open

"${as_root[@]}" apt-get remove -y -qq paint16 >/dev/null
installed_here=no
check "apt-get remove takes it away" test ! -e /usr/bin/paint16

echo "check-install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
