#!/usr/bin/env bash
# What each screen of the desktop player costs, on 2 cores with llvmpipe under Xvfb: the CPU of
# the whole process (one core = 100%) and the frames it draws, over SECONDS seconds on each of
# the main menu, the item screen, a game in play and the paused game (the pause panel over it).
# The player's own frame log (--frame-stats) gives the frames drawn and the frame times.
#
#   bench/still_screen.sh BUILD/app/gloop BUILD/Resources [SECONDS] [CPUS]
#
# SECONDS defaults to 10, CPUS (for taskset) to 0,1. A player without --frame-stats (an older
# build) is measured for CPU alone.
set -euo pipefail
gloop=$1
resources=$2
seconds=${3:-10}
cpus=${4:-0,1}
for tool in Xvfb xdotool xdpyinfo taskset; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
player_pid=""
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 60))
until [ -s "$work/display" ] && DISPLAY=":$(head -n1 "$work/display")" xdpyinfo >/dev/null 2>&1; do
  [ $SECONDS -lt $deadline ] || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/display" | tr -d '[:space:]')"

stats=--frame-stats
probe=$("$gloop" --frame-stats --frame 0x0 2>&1 || true)
grep -q "unknown option --frame-stats" <<<"$probe" && stats=""
GLOOP_RESOURCES=$resources GLOOP_WRITABLE="$work/writable/" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  taskset -c "$cpus" "$gloop" --frame 960x640 $stats >"$work/log" 2>&1 &
player_pid=$!
wid=""
deadline=$((SECONDS + 120))
while [ -z "$wid" ]; do
  [ $SECONDS -lt $deadline ] || { echo "no window" >&2; cat "$work/log" >&2; exit 1; }
  wid=$(xdotool search --onlyvisible --name '^Gloop$' 2>/dev/null | head -1 || true)
  sleep 0.2
done
sleep 2  # the menu's entrance

# A design point (512 x 320, y up) as a click in the 960 x 640 window (show-all: 1.875, 20 rows of border).
tap() {
  read -r x y < <(awk -v x="$1" -v y="$2" 'BEGIN { printf "%d %d\n", x * 1.875, 640 - (y * 1.875 + 20) }')
  xdotool mousemove --window "$wid" "$x" "$y" click 1
}

# CPU seconds of the player so far (user + system), from /proc.
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) / hz }' "/proc/$player_pid/stat"; }

measure() {
  local name=$1 before after from to lines
  from=$(wc -l <"$work/log")
  before=$(cpu)
  sleep "$seconds"
  after=$(cpu)
  to=$(wc -l <"$work/log")
  lines=$(sed -n "$((from + 1)),${to}p" "$work/log" | grep "frame stats" || true)
  awk -v name="$name" -v b="$before" -v a="$after" -v s="$seconds" 'BEGIN { printf "%-12s CPU %6.1f%% of one core", name, 100 * (a - b) / s }'
  if [ -n "$lines" ]; then
    # Frames drawn a second (median of the seconds), the slowest frame, and the share of the
    # frames drawn one after another that took over 20 ms (under 1%: the p99 is under 20 ms).
    local drawn
    drawn=$(sed -E 's/.*stats: ([0-9]+) drawn.*/\1/' <<<"$lines" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    sed -E 's/.*max ([0-9.]+) ms; ([0-9]+) timed, ([0-9]+) over 20 ms.*/\1 \2 \3/' <<<"$lines" |
      awk -v drawn="$drawn" '{ if ($1 > max) max = $1; timed += $2; over += $3 }
        END { printf "  drawn %3d fps (median second)  max %5.1f ms  over 20 ms: %d of %d (%.1f%%)",
              drawn, max, over, timed, timed ? 100 * over / timed : 0 }'
  fi
  echo
}

measure "main menu"
tap 176 200  # the timed mode
sleep 2
measure "item screen"
tap 454 54  # start
sleep 3     # the ready signal
measure "play"
tap 20 68  # the pause button
sleep 2
measure "paused"
kill -0 "$player_pid" 2>/dev/null || { echo "the player died" >&2; cat "$work/log" >&2; exit 1; }
