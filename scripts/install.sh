#!/usr/bin/env bash
# make install and make uninstall, from the build in build/app.
#
#   DESTDIR=STAGE PREFIX=DIR scripts/install.sh install|uninstall
#
# Install installs the build that is there: `make && sudo make install` builds
# as the user and installs as root. It builds only when build/app lacks the
# program or was made for another PREFIX, and only for the owner of the tree,
# so that root never leaves files of its own there. An empty PREFIX is the
# build's own. build/app/installed.txt, owned as build/app is, records the
# stage and prefix, the files and the directories the install made.
#
# Uninstall removes those files and then those directories when they are
# empty, wherever the install put them; a DESTDIR or PREFIX that names
# another place is refused rather than followed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/app
record=$build/installed.txt
manifest=$build/install_manifest.txt
destdir=${DESTDIR:-}
prefix=${PREFIX:-}
# One spelling for each place, so that a stage given as tmp/stage/ and later
# as "$PWD/tmp/stage" is the same one.
[ -z "$destdir" ] || destdir=$(realpath -m -- "$destdir")
[ "$destdir" != / ] || destdir=
[ -z "$prefix" ] || prefix=$(realpath -m -- "$prefix")

fail() {
  echo "paint16: $*" >&2
  exit 1
}

configured_prefix() {
  [ ! -f "$build/CMakeCache.txt" ] || sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt"
}

# recorded FIELD: the value of a "FIELD VALUE" line of the record.
recorded() {
  sed -n "s/^$1 //p" "$record"
}

# A stage or prefix given on the command line must be the recorded one.
check_place() {
  local what=$1 given=$2 was=$3
  if [ -n "$given" ] && [ "$given" != "$was" ]; then
    fail "the last install went to DESTDIR=\"$(recorded destdir)\" PREFIX=\"$(recorded prefix)\", not $what=\"$given\";" \
      "run \`make uninstall\` without DESTDIR and PREFIX to remove it from there"
  fi
}

install() {
  # What is installed is for every user, whatever the installer's umask: the
  # directories that CMake makes get the modes the umask leaves.
  umask 0022
  local configured
  configured=$(configured_prefix)
  if [ ! -x "$build/paint16" ] || { [ -n "$prefix" ] && [ "$prefix" != "$configured" ]; }; then
    local built_for=${prefix:-$configured}
    if [ "$(id -u)" != "$(stat -c %u .)" ]; then
      fail "$build is not built${built_for:+ for PREFIX=$built_for}; build it first as the owner of the tree:" \
        "make build${prefix:+ PREFIX=$prefix}"
    fi
    make --no-print-directory build ${prefix:+PREFIX="$prefix"}
    configured=$(configured_prefix)
  fi
  prefix=$configured

  local made=()
  if [ -f "$record" ]; then
    if [ "$(recorded destdir)" != "$destdir" ] || [ "$(recorded prefix)" != "$prefix" ]; then
      fail "$record holds an install in DESTDIR=\"$(recorded destdir)\" PREFIX=\"$(recorded prefix)\";" \
        "run \`make uninstall\` first, so that it is not forgotten"
    fi
    # Installing again over the last install: the directories it made are still its own.
    while IFS= read -r dir; do
      [ ! -d "$dir" ] || made+=("$dir")
    done < <(recorded dir)
  fi

  # A trial install into a scratch stage names the files; each directory on
  # their way that is not there yet is one this install makes.
  trial=$(mktemp -d "${TMPDIR:-/tmp}/paint16-trial-XXXXXX")
  trap 'rm -rf "$trial"' EXIT
  DESTDIR=$trial cmake --install "$build" --prefix "$prefix" >/dev/null ||
    fail "$build is not completely built: make build${prefix:+ PREFIX=$prefix}"
  local file dir
  while IFS= read -r -d '' file; do
    dir=$(dirname "$destdir${file#"$trial"}")
    while [ "$dir" != / ] && [ ! -e "$dir" ]; do
      made+=("$dir")
      dir=$(dirname "$dir")
    done
  done < <(find "$trial" ! -type d -print0)
  rm -f "$manifest"

  DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"
  {
    echo "# What \`make install\` put where; \`make uninstall\` removes it."
    echo "destdir $destdir"
    echo "prefix $prefix"
    [ ${#made[@]} -eq 0 ] || printf 'dir %s\n' "${made[@]}" | sort -u
    # CMake's manifest names the files at the prefix, without the stage, and
    # has no newline after the last.
    { cat "$manifest" && echo; } | sed -n "s|^/|file $destdir/|p"
  } >"$record.new"
  mv -f "$record.new" "$record"
  rm -f "$manifest"
  chown --reference="$build" "$record"
}

uninstall() {
  [ -f "$record" ] || fail "nothing to uninstall: no $record"
  check_place DESTDIR "$destdir" "$(recorded destdir)"
  check_place PREFIX "$prefix" "$(recorded prefix)"
  local path
  while IFS= read -r path; do
    rm -f -- "$path"
  done < <(recorded file)
  # The deepest first, and only when nothing else has been put there since.
  while IFS= read -r path; do
    [ ! -d "$path" ] || rmdir --ignore-fail-on-non-empty -- "$path"
  done < <(recorded dir | sort -r)
  rm -f "$record"
}

case "${1:-}" in
  install) install ;;
  uninstall) uninstall ;;
  *) fail "usage: scripts/install.sh install|uninstall" ;;
esac
