#!/usr/bin/env bash
# The desktop player under a real X server: it opens its 960x640 window, draws, maps mouse
# clicks to design points as a device would (also after a resize that letterboxes), writes a
# screenshot on F12, and on a close request runs the background handler and exits with 0.
#
#   xvfb_player_test.sh GLOOP CLOSE_WINDOW [RESOURCES]
set -euo pipefail
gloop=$1
close_window=$2
# The game's generated resources when they were built (the player runs without them too).
[ -n "${3:-}" ] && [ -d "$3" ] && export GLOOP_RESOURCES=$3
for tool in Xvfb xdotool xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps installs it)"; exit 1; }
done

# Bad frame sizes are refused before any window opens: exit 2 with the reason.
for bad in 960 x640 960x 0x640 960x0 96O0x640 99999x640 -960x640 960x640x2; do
  rc=0
  out=$("$gloop" --frame "$bad" 2>&1) || rc=$?
  [ "$rc" = 2 ] || { echo "FAIL: --frame $bad: exit $rc, want 2"; exit 1; }
  grep -q "WIDTHxHEIGHT" <<<"$out" || { echo "FAIL: --frame $bad: no reason given: $out"; exit 1; }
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
fail() {
  echo "FAIL: $*"
  echo "--- player log"
  cat "$work/log" 2>/dev/null || true
  exit 1
}

# Waits are bounded in seconds, not in tries (a try is slow exactly when the machine is loaded):
# a 2-core machine building and testing at once, or several helpers' test runs side by side, can
# take a minute to start the player and map its window; a healthy run leaves each loop at once.
wait_seconds=120
# Polls "$@" every 0.1 s until it succeeds (0) or $wait_seconds pass (1).
within() {
  local deadline=$((SECONDS + wait_seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
player_gone() { ! kill -0 "$player_pid" 2>/dev/null; }
# The player's visible window named Gloop (into $wid); fails at once when the player exited.
find_window() {
  wid=$(xdotool search --onlyvisible --name '^Gloop$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && return 0
  player_gone && fail "the player exited before opening its window"
  return 1
}
# Xvfb picks a free display itself and reports it (-displayfd): choosing a number here raced other
# X tests started at the same moment (two servers on one number, one of them failing to start).
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
within test -s "$work/display" || fail "Xvfb reported no display: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display" | tr -d '[:space:]')"
within xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# The dummy audio driver still opens SDL_mixer for real; the profile goes to a private folder.
GLOOP_WRITABLE="$work/writable/" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  "$gloop" --frame 960x640 --trace-input --screenshot "$work/shot.png" >"$work/log" 2>&1 &
player_pid=$!

wid=""
within find_window || fail "no window named Gloop appeared in ${wait_seconds} s"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 960 ] && [ "$HEIGHT" = 640 ] || fail "window is ${WIDTH}x${HEIGHT}, want 960x640"

# Waits until the log holds a line matching $1.
logged() {
  grep -qE "$1" "$work/log" && return 0
  player_gone && fail "the player died waiting for: $1"
  return 1
}
wait_for_log() { within logged "$1" || fail "no log line matching: $1"; }

# Where pixel (px, py) of a frame fw x fh must land in design points under show-all, from the
# design size the player logged for that frame (0 x 0: the design follows the frame).
expect_design() {
  local fw=$1 fh=$2 px=$3 py=$4 line dw dh
  line=$(grep -E "gloop: frame ${fw}x${fh} pixels" "$work/log" | tail -1)
  dw=$(sed -E 's/.*design ([0-9]+)x([0-9]+).*/\1/' <<<"$line")
  dh=$(sed -E 's/.*design ([0-9]+)x([0-9]+).*/\2/' <<<"$line")
  awk -v fw="$fw" -v fh="$fh" -v dw="$dw" -v dh="$dh" -v px="$px" -v py="$py" 'BEGIN {
    if (dw == 0 || dh == 0) { dw = fw; dh = fh }
    s = fw / dw; if (fh / dh < s) s = fh / dh
    vx = (fw - dw * s) / 2; vy = (fh - dh * s) / 2
    printf "%.1f,%.1f", (px - vx) / s, (fh - py - vy) / s }'
}

wait_for_log "gloop: frame 960x640 pixels"

# A click in the middle, then a drag from the upper-left quarter to the lower-right one.
xdotool mousemove --window "$wid" 480 320 click 1
wait_for_log "touch ended id=0 pixel=\(480\.0,320\.0\)"
xdotool mousemove --window "$wid" 240 160 mousedown 1
xdotool mousemove --window "$wid" 480 320
xdotool mousemove --window "$wid" 720 480 mouseup 1
wait_for_log "touch ended id=0 pixel=\(720\.0,480\.0\)"
grep -qE "touch moved id=0 pixel=\(480\.0,320\.0\)" "$work/log" || fail "the drag did not move the touch"
want=$(expect_design 960 640 480 320)
grep -qF "touch began id=0 pixel=(480.0,320.0) design=($want)" "$work/log" ||
  fail "the centre click did not land on design point ($want)"
want=$(expect_design 960 640 240 160)
grep -qF "touch began id=0 pixel=(240.0,160.0) design=($want)" "$work/log" ||
  fail "the drag did not start at design point ($want)"

# Wider window: the design area is letterboxed; touches still map through the view.
xdotool windowsize "$wid" 1200 640
wait_for_log "gloop: frame 1200x640 pixels"
xdotool mousemove --window "$wid" 600 100 click 1
wait_for_log "touch ended id=0 pixel=\(600\.0,100\.0\)"
want=$(expect_design 1200 640 600 100)
grep -qF "touch began id=0 pixel=(600.0,100.0) design=($want)" "$work/log" ||
  fail "after the resize the click did not land on design point ($want)"

# The player's own screenshot: a PNG of the drawable, 1200 x 640 now.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --window "$wid" F12
wait_for_log "screenshot written to"
[ -s "$work/shot.png" ] || fail "no screenshot file"
size=$(od -An -tu1 -j16 -N8 "$work/shot.png" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
[ "$size" = "1200x640" ] || fail "screenshot is $size, want 1200x640"

# Close as the window manager would: background first (the profile is written), then exit 0.
"$close_window" "$wid" || fail "could not send the close request"
rc=0
within player_gone || fail "the player did not exit after the close request"
wait "$player_pid" || rc=$?
player_pid=""
[ "$rc" = 0 ] || fail "exit code $rc"
grep -q "gloop: entered background" "$work/log" || fail "no background event before the exit"

# With the game plugged in (its 512 x 320 design): Escape is the back key, which opens the
# quit confirmation; its "yes" ends the game, and the player still runs the background
# handler, which writes the profile, before it exits with 0.
if grep -q "gloop: frame 960x640 pixels, design 512x320 points" "$work/log"; then
  rm -rf "$work/writable"
  GLOOP_WRITABLE="$work/writable/" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    "$gloop" --frame 960x640 --trace-input >"$work/log" 2>&1 &
  player_pid=$!
  wid=""
  within find_window || fail "second run: no window named Gloop appeared in ${wait_seconds} s"
  wait_for_log "gloop: frame 960x640 pixels"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key --window "$wid" Escape
  wait_for_log "gloop: back key"
  sleep 0.1  # the key handler builds the confirmation right after logging the key
  # The "yes" button of the quit confirmation, design point (291, 140), in frame pixels.
  read -r yx yy < <(awk 'BEGIN { s = 1.875; printf "%d %d\n", 291 * s, 640 - (140 * s + 20) }')
  xdotool mousemove --window "$wid" "$yx" "$yy" click 1
  within player_gone || fail "the quit confirmation did not end the player"
  rc=0
  wait "$player_pid" || rc=$?
  player_pid=""
  [ "$rc" = 0 ] || fail "quit through the game: exit code $rc"
  grep -q "gloop: entered background" "$work/log" || fail "quit through the game skipped the background handler"
  [ -s "$work/writable/user.json" ] || fail "quit through the game left no profile"
  if grep -q "no finish handler" "$work/log"; then fail "the player installed no finish handler"; fi
fi
if grep -m1 "Assert failed" "$work/log"; then fail "the player raised an engine assertion"; fi
# The SDL_mixer backend opened the device and played every sound the game asked for.
if grep -m1 -E "sound off|cannot play sound" "$work/log"; then fail "the player's sound failed"; fi
echo "desktop player under Xvfb: its window, touches, resize, screenshot, sound and close all passed"
