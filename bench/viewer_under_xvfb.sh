#!/usr/bin/env bash
# The window program's memory and the garden viewer's start, on a virtual X display with a
# window manager: build/bin/floravin --demo signs in (the login window's button), and its
# resident memory is read after the start-up; then 进入花园 is pressed and the time to the
# viewer's window and to its page drawn (the window's picture no longer one plain colour)
# is taken; the viewer is closed, and the memory read again once its processes are gone.
#
#   bench/viewer_under_xvfb.sh [--screenshots DIR]
#
# FLORAVIN_BINARY names another build of the program (default build/bin/floravin).
# Needs Xvfb, xdotool, openbox and ImageMagick (bench/banner_under_xvfb.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshots) shots="$2"; shift 2 ;;
    *) echo "usage: $0 [--screenshots DIR]" >&2; exit 2 ;;
  esac
done
binary="${FLORAVIN_BINARY:-build/bin/floravin}"
for tool in Xvfb xdotool openbox import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (bench/banner_under_xvfb.sh installs it)" >&2; exit 1; }
done

# shellcheck source=bench/virtual_display.sh
source bench/virtual_display.sh
start_virtual_display

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
memory() {  # pid: "RSS x MB (anonymous y MB)"
  awk '/^VmRSS/ {r = $2} /^RssAnon/ {a = $2} END {printf "RSS %.1f MB (anonymous %.1f MB)", r / 1024, a / 1024}' \
    "/proc/$1/status"
}
window() {  # name: the id of the visible window so named, waiting up to 30 s
  for _ in $(seq 3000); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.01
  done
  echo "no window '$1' appeared; the program said:" >&2
  cat "$work/out.log" >&2
  return 1
}
helpers() {  # the window program's descendants: the viewer and the web engine's processes
  local level=$program found=""
  while [ -n "$level" ]; do
    local next=""
    for pid in $level; do next="$next $(pgrep -P "$pid" | tr '\n' ' ')"; done
    level=$(echo $next)
    found="$found $level"
  done
  echo $found
}

LANG=C.UTF-8 "$binary" --demo --home "$work/home" >"$work/out.log" 2>&1 &
program=$!
pids+=("$program")
login=$(window 'Floravin V ')
sleep 2  # the login window's start-up: the picture, then the demo account in the boxes
echo "window program at the login window: $(memory "$program")"
xdotool mousemove --window "$login" 290 184 click 1
main=$(window 'Floravin  ')
sleep 8  # the main window's start-up sequence
echo "window program after start-up (main window): $(memory "$program")"

# Where the garden will be drawn, as the screen shows it before (an X server without a
# compositor leaves a new window's area as it was until the window paints it): the garden is
# drawn once that area differs from this in most of its pixels and shows many colours.
area=600x300+150+170
import -window root -crop "$area" "$work/before.png"
pressed=$(now_ms)
xdotool mousemove --window "$main" 564 436 click 1
viewer=$(window 'Floravin - 我的花园')
shown=$(now_ms)
drawn=""
for _ in $(seq 600); do
  import -window root -crop "$area" "$work/now.png" 2>/dev/null || continue
  changed=$(compare -metric AE "$work/before.png" "$work/now.png" null: 2>&1 || true)
  colours=$(identify -format '%k' "$work/now.png" 2>/dev/null || echo 0)
  if [ "${changed%%.*}" -gt 90000 ] 2>/dev/null && [ "${colours:-0}" -gt 16 ]; then
    drawn=$(now_ms)
    break
  fi
  sleep 0.02
done
if [ -n "$drawn" ]; then drawn_after="$((drawn - pressed)) ms"; else drawn_after="(never)"; fi
echo "viewer from 进入花园: window shown after $((shown - pressed)) ms, garden drawn after $drawn_after"
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  sleep 3
  import -window root "$shots/viewer-open.png"
  echo "screenshot: $shots/viewer-open.png"
fi
echo "while the viewer is open: window program $(memory "$program"); viewer processes: $(helpers | wc -w)"
xdotool windowactivate --sync "$viewer" key --clearmodifiers alt+F4
for _ in $(seq 500); do
  [ -z "$(helpers)" ] && break
  sleep 0.02
done
sleep 1
echo "window program after the viewer was opened and closed: $(memory "$program"); viewer processes left: $(helpers | wc -w)"
