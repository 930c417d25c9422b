#!/usr/bin/env bash
# Checks paint16 as an installed desktop program and as a Debian package.
#
# - The configure step: BUILD_TESTING=OFF needs no GoogleTest, and the generic
#   CI variable does not make warnings errors.
# - `make package` twice, in two copies of the tree under umask 0002: the two
#   .deb files are the same bytes, built with Debian's flags alone, and
#   lintian --pedantic reports no error and no warning.
# - `make install` as root from a build made by an unprivileged user leaves
#   no file of root's in the tree, `make run` still works there, and `make
#   uninstall` leaves /usr/local as it was.
# - `make install` into a stage under umask 0002: the desktop entry, AppStream
#   metadata, man page, icons and modes are checked; `make uninstall` without
#   DESTDIR removes the stage's files and directories and only those, and
#   leaves the files of the installed package alone.
# - The package installed with apt-get, run from /usr/bin and removed again.
#
# Needs root, or sudo. As root, the unprivileged builder is a system user
# paint16-builder, made if there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh install
as_root=()
as_builder=()
builder=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  builder=paint16-builder
  id -u "$builder" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$builder"
  as_builder=(runuser -u "$builder" --)
else
  as_root=(sudo)
fi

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
chmod 0755 "$work"  # the builder works in here too
installed_here=no
usr_local_installed=no
cleanup() {
  if [ "$installed_here" = yes ] && dpkg-query -W paint16 >/dev/null 2>&1; then
    "${as_root[@]}" apt-get remove -y -qq paint16 >/dev/null || true
  fi
  if [ "$usr_local_installed" = yes ]; then
    "${as_root[@]}" make -C "$work/user/tree" --no-print-directory uninstall >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# copy_tree DEST: this tree as it is, uncommitted changes included, with its
# history, so that the package's time is the last commit's as in a clone.
copy_tree() {
  git clone -q --no-checkout --no-hardlinks "$PWD" "$1"
  git ls-files -z -co --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$1"
  git -C "$1" reset -q
}

# --- the configure step ------------------------------------------------------------
# A packager's build: no GoogleTest, and a CI service's CI=true.
configure_without_tests() {
  env -u PAINT16_WERROR CI=true cmake -S . -B "$work/configure" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DPAINT16_BENCH=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; return 1; }
}
check "BUILD_TESTING=OFF configures without GoogleTest" configure_without_tests
check "CI=true does not make warnings errors" grep -qx 'PAINT16_WERROR:BOOL=OFF' "$work/configure/CMakeCache.txt"

# --- the Debian package, twice ----------------------------------------------------
# Two copies at two paths, built one after the other under umask 0002.
for copy in a b; do
  copy_tree "$work/$copy"
  (cd "$work/$copy" && umask 0002 && make package >/dev/null)
done
version=$("$work/a/build/package/paint16" --version | awk '{print $2}')
deb=$work/a/build/package/paint16_${version}_amd64.deb
check "make package gives paint16_${version}_amd64.deb" test -f "$deb"
check "two builds give the same bytes" cmp "$deb" "$work/b/build/package/paint16_${version}_amd64.deb"
# And the same again under a umask that takes the group's and the world's access away.
(cd "$work/b" && umask 0077 && make package >/dev/null)
check "a build under umask 0077 gives the same bytes" cmp "$deb" "$work/b/build/package/paint16_${version}_amd64.deb"
depends=$(dpkg-deb -f "$deb" Depends)
check "dpkg-shlibdeps found the libraries" grep -q 'libsdl2' <<<"$depends"
# Debian's -O2 alone: no build type adds -O3 after it.
commands=$work/a/build/package/compile_commands.json
check "the package is built with Debian's -O2" grep -q -- ' -O2 ' "$commands"
check "the package is built without -O3" test -z "$(grep -- '-O3' "$commands" || true)"
check "every directory in the package is 0755" test -z "$(dpkg-deb -c "$deb" | awk '/^d/ && $1 != "drwxr-xr-x"')"
# Every pattern of the copyright file names files of the source.
copyright_patterns() {
  local - line pattern missing=""
  set -f  # the patterns are git's to match, not the shell's
  while read -r line; do
    for pattern in $line; do
      [ -n "$(git ls-files -- "$pattern")" ] || missing+=" $pattern"
    done
  done < <(sed -n 's/^Files: //p' data/copyright)
  [ -z "$missing" ] || { echo "data/copyright: no such files:$missing" >&2; return 1; }
}
check "the copyright file names files of the source" copyright_patterns

echo "lintian:"
lintian_out=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges' || true)
echo "${lintian_out:-  (nothing)}"
check "lintian reports no errors or warnings" test -z "$(grep -E '^(E|W):' <<<"$lintian_out" || true)"

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
installed_here=yes
check "paint16 is found in /usr/bin" test "$(command -v paint16)" = /usr/bin/paint16
check "/usr/bin/paint16 --version" test "$(/usr/bin/paint16 --version)" = "paint16 $version"

# --- sudo make install from a user's build ------------------------------------------
user=$work/user
mkdir "$user"
copy_tree "$user/tree"
chown -R "$builder:" "$user"
tree=$user/tree
# make in the builder's tree as the builder, under the umask of the caller.
as_user_in_tree() {
  "${as_builder[@]}" env HOME="$user" bash -c 'umask "$0" && exec make -C "$1" --no-print-directory "${@:2}"' \
    "$(umask)" "$tree" "$@"
}
# The first thing in the tree that does not belong to the builder.
not_the_builders() { find "$tree" ! -user "$builder" -print -quit; }

as_user_in_tree build >/dev/null
find /usr/local | sort >"$work/usr-local-before"
# Under root's strictest umask, which the install must not pass on.
(umask 0077 && "${as_root[@]}" make -C "$tree" --no-print-directory install >/dev/null)
usr_local_installed=yes
check "make install as root builds nothing and leaves no file of root's in the tree" test -z "$(not_the_builders)"
check "/usr/local/bin/paint16 runs for the user" \
  test "$("${as_builder[@]}" /usr/local/bin/paint16 --version)" = "paint16 $version"
check "the man page names the README under /usr/local" \
  grep -q '/usr/local/share/doc/paint16/' <("${as_builder[@]}" zcat /usr/local/share/man/man1/paint16.1.gz)
check "the user reads the installed README" "${as_builder[@]}" test -r /usr/local/share/doc/paint16/README.md.gz
# make run after it, as the README's quick start has it.
cp docs/screenshot.replay "$user/session.replay"
printf 'mouse 560 30 1\n' >>"$user/session.replay"  # Exit
chown "$builder:" "$user/session.replay"
check "make run after the install" \
  as_user_in_tree run ARGS="--replay $user/session.replay --screenshot $user/end.png" >/dev/null
check "make run shows the README's screenshot" cmp -s "$user/end.png" docs/screenshot.png
"${as_root[@]}" make -C "$tree" --no-print-directory uninstall >/dev/null
usr_local_installed=no
find /usr/local | sort >"$work/usr-local-after"
check "make uninstall leaves /usr/local as it was" diff "$work/usr-local-before" "$work/usr-local-after"
check "make uninstall leaves no file of root's in the tree" test -z "$(not_the_builders)"

# --- make install into a DESTDIR ---------------------------------------------
# Under umask 0002, into a stage that already holds a file of someone else's.
stage=$user/stage
share=$stage/usr/share
"${as_builder[@]}" mkdir -p "$share/applications"
"${as_builder[@]}" touch "$share/applications/other.desktop"
(umask 0002 && as_user_in_tree install PREFIX=/usr DESTDIR="$stage" >/dev/null)

check "desktop-file-validate" desktop-file-validate "$share/applications/paint16.desktop"
check "the desktop entry opens a file" grep -qx 'Exec=paint16 %f' "$share/applications/paint16.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$share/metainfo/io.github.paint16.paint16.metainfo.xml"

man_warnings() {
  local out
  out=$(zcat "$share/man/man1/paint16.1.gz" | groff -ww -z -man 2>&1)
  [ -z "$out" ] || { echo "$out" >&2; return 1; }
}
check "groff -ww -z -man without warnings" man_warnings
check "the man page names the README under the prefix" grep -q '^\.IR /usr/share/doc/paint16/ \.$' \
  <(zcat "$share/man/man1/paint16.1.gz")
# As man shows it on an 80-column terminal: no word of the SYNOPSIS broken at a line's end.
man_hyphens() {
  local broken
  broken=$(zcat "$share/man/man1/paint16.1.gz" | groff -man -Tutf8 -rLL=78n -P-cbou 2>/dev/null |
    sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' | grep -E '[[:alpha:]](-|‐)$' || true)
  [ -z "$broken" ] || { echo "$broken" >&2; return 1; }
}
check "the man page at 80 columns breaks no PICTURE" man_hyphens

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
# Policy 12.3: documents over 4 kB compressed (the PNG is compressed already).
check "the README is compressed" test -f "$share/doc/paint16/README.md.gz"
for doc in docs/*.md; do
  check "$doc is installed, compressed" test -f "$share/doc/paint16/$doc.gz"
done
check "no large document uncompressed" \
  test -z "$(find "$share/doc/paint16" -type f -size +4k ! -name '*.gz' ! -name '*.png')"
check "nothing in the stage is group- or world-writable" test -z "$(find "$stage" -perm /022 -print -quit)"

# Without DESTDIR, as root: the stage's files go, those of the package installed
# at the same prefix stay.
"${as_root[@]}" make -C "$tree" --no-print-directory uninstall >/dev/null
left=$(cd "$stage" && find . | sort | tr '\n' ' ')
check "make uninstall leaves only what was there before" \
  test "$left" = ". ./usr ./usr/share ./usr/share/applications ./usr/share/applications/other.desktop "
[ "$left" = ". ./usr ./usr/share ./usr/share/applications ./usr/share/applications/other.desktop " ] || echo "$left" >&2
check "make uninstall leaves the package's files alone" dpkg --verify paint16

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
