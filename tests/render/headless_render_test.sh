#!/usr/bin/env bash
# `gloop --headless --render`: frames drawn for real offscreen, the screenshot command writes
# the last one at the frame size, the dump shows the draw statistics, the first frame is drawn
# again alike after a recreated surface, and a missing context ends the run with its cause;
# without --render the screenshot command is refused rather than writing an empty picture.
#
#   headless_render_test.sh GLOOP [RESOURCES]
set -euo pipefail
gloop=$1
[ -n "${2:-}" ] && [ -d "$2" ] && export GLOOP_RESOURCES=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$work/err" 2>/dev/null || true
  exit 1
}
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

rc=0
LIBGL_ALWAYS_SOFTWARE=1 "$gloop" --headless --render --frame 800x480 --writable "$work/w/" >"$work/out" 2>"$work/err" <<EOF2 || rc=$?
{"cmd":"screenshot","file":"$work/early.png"}
{"cmd":"tick","frames":20}
{"cmd":"dump"}
{"cmd":"screenshot","file":"$work/shot.png"}
{"cmd":"screenshot","file":"$work/no/such/folder/shot.png"}
EOF2
[ "$rc" = 1 ] || fail "two screenshot lines must fail (exit 1), got exit $rc"
grep -q 'line 1: screenshot: no frame drawn yet' "$work/err" || fail "a screenshot before any frame was not refused"
grep -q 'line 5: screenshot: cannot write' "$work/err" || fail "an unwritable screenshot path was not reported"
[ ! -e "$work/early.png" ] || fail "a screenshot was written before any frame"
[ -s "$work/shot.png" ] || fail "no screenshot written"
if grep -m1 'Assert failed' "$work/err"; then fail "the run raised an engine assertion"; fi
[ "$(png_size "$work/shot.png")" = 800x480 ] || fail "screenshot is $(png_size "$work/shot.png"), want 800x480"
grep -qE '"render":\{"drawCalls":[0-9]+,"quads":[0-9]+,"textureSwitches":[0-9]+,"textures":\{"cpuBytes":[0-9]+,"deviceBytes":[0-9]+,"glyphPages":[0-9]+,"glyphs":[0-9]+,"onDevice":[0-9]+\}\}' "$work/out" ||
  fail "no render section in the dump: $(head -c 300 "$work/out")"
if [ -n "${GLOOP_RESOURCES:-}" ]; then
  # With the game's art the first screen draws something, and its pictures are on the device
  # with no copy of their pixels in memory: only glyph pages (1 MiB each) keep theirs.
  grep -qE '"render":\{"drawCalls":[1-9]' "$work/out" || fail "the game's first screen drew nothing"
  grep -qE '"deviceBytes":[1-9][0-9]*' "$work/out" || fail "nothing resident on the device"
  pages=$(grep -oE '"glyphPages":[0-9]+' "$work/out" | cut -d: -f2)
  grep -qE "\"cpuBytes\":$((pages * 1048576))," "$work/out" ||
    fail "textures keep pixels in memory beyond the glyph pages: $(grep -oE '"textures":\{[^}]*\}' "$work/out")"
fi

# After a recreated surface the same frame (no time passes) is drawn from every picture uploaded
# again: both must be the same pixels.
rc=0
LIBGL_ALWAYS_SOFTWARE=1 "$gloop" --headless --render --writable "$work/w/" >"$work/out" 2>"$work/err" <<EOF2 || rc=$?
{"cmd":"tick","dt":0}
{"cmd":"screenshot","file":"$work/first.png"}
{"cmd":"surface"}
{"cmd":"tick","dt":0}
{"cmd":"screenshot","file":"$work/again.png"}
EOF2
[ "$rc" = 0 ] || fail "the first-frame run failed (exit $rc)"
cmp -s "$work/first.png" "$work/again.png" || fail "the first frame differs from the same frame drawn after a recreated surface"

# Without a context the run ends with the cause, whether a frame needed it or no frame did.
for script in '{"cmd":"tick"}' '{"cmd":"dump"}'; do
  rc=0
  __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/vendor.json "$gloop" --headless --render --writable "$work/w/" \
    >"$work/out" 2>"$work/err" <<<"$script" || rc=$?
  [ "$rc" = 1 ] || fail "no EGL vendor: want exit 1 for $script, got $rc"
  grep -q 'gloop: --render: no offscreen GLES2 context: .*EGL error' "$work/err" ||
    fail "no EGL vendor: the cause is not reported for $script"
done

rc=0
"$gloop" --headless --writable "$work/w/" >"$work/out" 2>"$work/err" <<EOF2 || rc=$?
{"cmd":"tick"}
{"cmd":"screenshot","file":"$work/plain.png"}
{"cmd":"dump"}
EOF2
[ "$rc" = 1 ] || fail "a screenshot without --render must fail, got exit $rc"
grep -q 'screenshot: nothing is drawn without --render' "$work/err" || fail "no reason given without --render"
grep -q '"render":{"drawCalls"' "$work/out" || fail "the null renderer's statistics are missing from the dump"
echo "headless --render: screenshots, refusals and statistics passed"
