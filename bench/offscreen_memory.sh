#!/usr/bin/env bash
# Peak resident memory of `gloop --headless --render` over a timed game: the menu, the item
# screen, then FRAMES frames of play with a throw every half second (a whole game is about
# 5,600 frames; past it the summary stays up). Prints one line per binary and frame count.
#   bench/offscreen_memory.sh [--resources DIR] GLOOP [GLOOP...]   (default: build/app/gloop)
# Give the binaries of two commits to compare them in the same run.
set -euo pipefail

resources=""
if [ "${1:-}" = "--resources" ]; then resources="$2"; shift 2; fi
binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=(build/app/gloop)
frames_list=(${FRAMES:-600 6000})

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/play_script.sh
. "$(dirname "$0")/play_script.sh"

printf '%-40s %8s %14s %10s\n' binary frames "peak RSS (MB)" "wall (s)"
for frames in "${frames_list[@]}"; do
  play_script "$frames" >"$work/play-$frames.jsonl"
  for gloop in "${binaries[@]}"; do
    res=${resources:-$(dirname "$(dirname "$gloop")")/Resources}
    rm -rf "$work/writable" && mkdir -p "$work/writable"
    /usr/bin/time -v "$gloop" --headless --render --seed 7 --resources "$res" --writable "$work/writable/" \
      --script "$work/play-$frames.jsonl" >/dev/null 2>"$work/time.txt" || true
    rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time.txt")
    wall=$(awk '/Elapsed \(wall clock\)/ {print $NF}' "$work/time.txt")
    printf '%-40s %8s %14.0f %10s\n' "$gloop" "$frames" "$((rss / 1024))" "$wall"
  done
done
