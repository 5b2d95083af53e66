#!/usr/bin/env bash
# Runs Floravin (build/bin/floravin, the built-in server and the demo account) on a virtual
# X display with a window manager, signs in, and then:
#   - with --screenshots DIR: moves the pointer across the main window's banner and saves a
#     screenshot of the screen after each stretch (DIR/ripple-N.png), to look at the ripple;
#   - measures the program's CPU use over SECONDS (default 60) with the main window shown
#     and its banner still, then again with the window minimised, and prints both as a
#     percentage of one core.
#
#   bench/banner_under_xvfb.sh [--seconds N] [--screenshots DIR]
#
# FLORAVIN_BINARY names another build of the program (default build/bin/floravin, built
# here when missing).
# Needs Xvfb, xdotool, openbox and (for screenshots) ImageMagick; installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --screenshots) shots="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--screenshots DIR]" >&2; exit 2 ;;
  esac
done

need=()
for tool in Xvfb:xvfb xdotool:xdotool openbox:openbox import:imagemagick; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "installing ${need[*]}" >&2
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${need[@]}" >/dev/null
fi
binary="${FLORAVIN_BINARY:-build/bin/floravin}"
if [ -z "${FLORAVIN_BINARY:-}" ] && [ ! -x "$binary" ]; then scripts/run --build-only; fi

# shellcheck source=bench/virtual_display.sh
source bench/virtual_display.sh
start_virtual_display

LANG=C.UTF-8 "$binary" --demo --home "$work/home" >"$work/out.log" 2>&1 &
program=$!
pids+=("$program")

# Waits for a window whose title matches $1; prints its id.
window() {
  for _ in $(seq 300); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "no window '$1' appeared; the program said:" >&2
  cat "$work/out.log" >&2
  return 1
}

login=$(window 'Floravin V ')
sleep 2  # the login window's start-up: the picture, then the demo account in the boxes
xdotool mousemove --window "$login" 290 184 click 1
main=$(window 'Floravin  ')
sleep 5  # the main window's start-up sequence

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  # The pointer goes along the banner (694 x 60 at the top of the client area) in three
  # stretches; each shot is taken while the ripples of its stretch still run.
  shot=0
  for stretch in "40 520 8" "560 120 -10" "200 500 12"; do
    read -r from to step <<<"$stretch"
    for x in $(seq "$from" "$step" "$to"); do
      xdotool mousemove --window "$main" "$x" $((30 + (x / 10) % 20 - 10))
      sleep 0.01
    done
    sleep 0.05
    shot=$((shot + 1))
    import -window root -crop 720x140+0+0 "$shots/ripple-$shot.png"
  done
  sleep 0.5
  shot=$((shot + 1))
  import -window root -crop 720x140+0+0 "$shots/ripple-$shot.png"
  echo "screenshots: $shots/ripple-1.png ... ripple-$shot.png"
fi

# Away from the banner, and time for every wave to die down.
xdotool mousemove 1000 700
sleep 10

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v d=$((after - before)) -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%.3f %% of one core (%d ticks of 1/%d s in %d s)", 100 * d / t / s, d, t, s }'
}

echo "idle, main window shown, banner still: $(measure)"
xdotool windowminimize "$main"
sleep 3
echo "idle, main window minimised:           $(measure)"
