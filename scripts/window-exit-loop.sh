#!/usr/bin/env bash
# Opens the window and chooses Exit, again and again, while other processes
# keep the processors busy: every run must end with status 1 and print
# nothing on standard error (an X error or a lost connection would).
# Usage: scripts/window-exit-loop.sh [RUNS] [BUSY_PROCESSES]   (default 1000 and 4)
# Needs Xvfb and xdotool; PAINT16 names the binary (default build/release/paint16).
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
busy=${2:-4}
paint16=${PAINT16:-build/release/paint16}
[ -x "$paint16" ] || { echo "no $paint16: build it first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/paint16-exit-loop-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
pids+=($!)
read -r -t 10 number <&3 || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$number" SDL_VIDEODRIVER=x11
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  pids+=($!)
done

failures=0
for i in $(seq "$runs"); do
  "$paint16" --scale 1 2>"$work/stderr" &
  pid=$!
  window=$(timeout 10 xdotool search --sync --pid "$pid" 2>/dev/null | head -1)
  [ -n "$window" ] && xdotool mousemove --window "$window" 580 30 click 1 2>/dev/null
  # The window may still be starting: click until the program has ended.
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
    [ -n "$window" ] && xdotool mousemove --window "$window" 580 30 click 1 2>/dev/null
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    echo "run $i: still running after Exit" >&2
  fi
  wait "$pid"
  status=$?
  if [ "$status" -ne 1 ] || [ -s "$work/stderr" ]; then
    failures=$((failures + 1))
    echo "run $i: status $status: $(head -c 300 "$work/stderr")" >&2
  fi
done
echo "$runs runs under $busy busy processes: $((runs - failures)) ended cleanly with status 1, $failures did not"
[ "$failures" -eq 0 ]
