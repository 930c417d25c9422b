#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each: first on its kept regression
# inputs, then for a bounded time from its seed corpus. Fails on any crash,
# hang or sanitizer report. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets make their working directories under TMPDIR: in $work, gone
# with it even when a target crashes.
export TMPDIR=$work
for target in build/fuzz/fuzz_*; do
  name=$(basename "$target")
  name=${name#fuzz_}
  # Every input kept there runs once (none but .gitkeep is a pass); a
  # target without the directory is an error, not a skipped step.
  regressions=tests/fuzz/regressions/$name
  if [ ! -d "$regressions" ]; then
    echo "fuzz_$name has no $regressions" >&2
    exit 1
  fi
  echo "== $name: regression inputs ($(find "$regressions" -type f ! -name .gitkeep | wc -l))"
  # Absolute: a target moves to its own directory before it reads inputs.
  "$target" -runs=0 -timeout=10 -rss_limit_mb=4096 "$PWD/$regressions"
  echo "== $name: ${seconds}s from the seed corpus"
  mkdir -p "$work/$name"
  cp -r tests/fuzz/corpus/"$name"/. "$work/$name"/
  (cd "$work" && "$OLDPWD/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$work/$name-" -print_final_stats=1 "$work/$name" 2>&1 | tail -n 12)
  if ls "$work/$name"-* >/dev/null 2>&1; then
    echo "fuzz_$name found a failing input:" >&2
    ls "$work/$name"-* >&2
    exit 1
  fi
done
