#!/usr/bin/env bash
# Times Floravin from the process start to its login window on screen, on a virtual X
# display with a window manager: build/bin/floravin (the built-in server) is started RUNS
# times (default 5, after one run to warm the disk cache and write the data folder), and each
# time the screen is looked at every few milliseconds until the login window is shown.
# Prints each time and their median.
#
#   bench/startup_under_xvfb.sh [--runs N]
#
# FLORAVIN_BINARY names another build of the program (default build/bin/floravin).
# Needs Xvfb, xdotool and openbox (bench/banner_under_xvfb.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
  esac
done
binary="${FLORAVIN_BINARY:-build/bin/floravin}"
for tool in Xvfb xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (bench/banner_under_xvfb.sh installs it)" >&2; exit 1; }
done

# shellcheck source=bench/virtual_display.sh
source bench/virtual_display.sh
start_virtual_display

ticks=$(getconf CLK_TCK)
# One start: prints the milliseconds from the start to the login window, and the CPU time
# the program had used by then (its threads together, in milliseconds).
one_start() {
  local start now program cpu
  start=$(date +%s%N)
  LANG=C.UTF-8 "$binary" --home "$work/home" >"$work/out.log" 2>&1 &
  program=$!
  while :; do
    if xdotool search --onlyvisible --name 'Floravin V ' >/dev/null 2>&1; then
      now=$(date +%s%N)
      cpu=$(awk -v t="$ticks" '{print int(($14 + $15) * 1000 / t)}' "/proc/$program/stat")
      break
    fi
    if ! kill -0 "$program" 2>/dev/null; then
      echo "the program ended before its login window showed:" >&2
      cat "$work/out.log" >&2
      return 1
    fi
    if [ $(( ($(date +%s%N) - start) / 1000000 )) -gt 20000 ]; then
      echo "no login window within 20 s" >&2
      kill "$program"
      return 1
    fi
    sleep 0.003
  done
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  echo "$(( (now - start) / 1000000 )) $cpu"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
one_start >/dev/null  # warm-up
times=()
cpus=()
for _ in $(seq "$runs"); do
  read -r wall cpu < <(one_start)
  times+=("$wall")
  cpus+=("$cpu")
done
echo "CPU used by then: ${cpus[*]} ms; median $(printf '%s\n' "${cpus[@]}" | median) ms"
echo "start to login window: ${times[*]} ms; median $(printf '%s\n' "${times[@]}" | median) ms (goal < 500 ms)"
