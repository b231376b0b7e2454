#!/usr/bin/env bash
# Texture memory per screen through `gloop --headless --render`: the menu, the tutorial, the
# item screen, a game after 2 s and the summary after a whole timed game, each from the
# runner's render dump ("textures": on the device, bytes there, bytes kept in memory, glyph
# pages), next to the draw calls of that frame.
#   bench/texture_memory.sh [GLOOP [RESOURCES]]   (default: build/app/gloop, build/Resources)
set -euo pipefail
gloop=${1:-build/app/gloop}
res=${2:-$(dirname "$(dirname "$gloop")")/Resources}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tap() { printf '{"cmd":"touch","phase":"began","x":%s,"y":%s}\n{"cmd":"touch","phase":"ended","x":%s,"y":%s}\n' "$1" "$2" "$1" "$2"; }
{
  echo '{"cmd":"tick","frames":60}'; echo '{"cmd":"dump"}'                    # menu
  tap 391 70; echo '{"cmd":"tick","frames":60}'; echo '{"cmd":"dump"}'        # tutorial
  tap 58 50; echo '{"cmd":"tick","frames":60}'
  tap 176 200; echo '{"cmd":"tick","frames":60}'; echo '{"cmd":"dump"}'       # item screen
  tap 454 54; echo '{"cmd":"tick","frames":120}'; echo '{"cmd":"dump"}'       # a game
  for _ in $(seq 190); do
    echo '{"cmd":"touch","phase":"began","x":256,"y":110}'; echo '{"cmd":"tick","frames":2}'
    echo '{"cmd":"touch","phase":"ended","x":256,"y":110}'; echo '{"cmd":"tick","frames":28}'
  done
  echo '{"cmd":"tick","frames":120}'; echo '{"cmd":"dump"}'                   # summary
} >"$work/tour.jsonl"

"$gloop" --headless --render --seed 7 --resources "$res" --writable "$work/" --script "$work/tour.jsonl" \
  2>/dev/null | python3 -c '
import json, sys
names = ["menu", "tutorial", "item screen", "game", "summary"]
print("%-12s %-16s %9s %11s %13s %10s %7s" % ("screen", "scene", "drawCalls", "on device", "device (KiB)", "CPU (KiB)", "glyph pages"))
for name, line in zip(names, sys.stdin):
    dump = json.loads(line)
    tree = dump.get("tree", {})
    children = tree.get("children", [])
    scene = children[0].get("class", "?") if children else tree.get("class", "?")
    r = dump["render"]; t = r["textures"]
    print("%-12s %-16s %9d %11d %13.0f %10.0f %7d" % (name, scene, r["drawCalls"], t["onDevice"], t["deviceBytes"] / 1024.0,
                                                      t["cpuBytes"] / 1024.0, t["glyphPages"]))
'
