#!/usr/bin/env bash
# Builds the page of an earlier commit, once: its files go to
# build/old-pages/COMMIT/ and later calls find them there. The browser tests
# open such pages beside the present one, as a tab left open across an update.
# Usage: scripts/build-old-page.sh COMMIT; prints the directory of the page.
set -euo pipefail
cd "$(dirname "$0")/.."

commit=$(git rev-parse --verify --quiet "$1^{commit}") || { echo "no commit $1 in this clone" >&2; exit 2; }
out="$PWD/build/old-pages/$commit"
if [ -f "$out/built" ]; then
  echo "$out/page"
  exit 0
fi

rm -rf "$out"
mkdir -p "$out/source"
git archive "$commit" | tar -x -C "$out/source"
{
  # Its npm packages come from npm's cache where `make web` has put them.
  if [ -f "$out/source/web/package-lock.json" ]; then
    (cd "$out/source/web" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
  fi
  cmake -S "$out/source" --preset web
  cmake --build "$out/source/build/web-build" -j "${JOBS:-4}"
} >"$out/build.log" 2>&1 || { cat "$out/build.log" >&2; echo "the page of $commit did not build" >&2; exit 1; }
mv "$out/source/build/web" "$out/page"
rm -rf "$out/source"
touch "$out/built"
echo "$out/page"
