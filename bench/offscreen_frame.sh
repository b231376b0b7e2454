#!/usr/bin/env bash
# What an offscreen frame costs: `gloop --headless --render` through the menu (60 frames), the
# item screen (60) and PLAY frames of play with a throw every half second (1,200: 1,320 frames
# in all), drawn by the GLES2 renderer on llvmpipe. Prints each run, then per binary the median
# of the runs' wall and CPU (user + system) time divided by the frames, launch included.
#   bench/offscreen_frame.sh GLOOP [GLOOP...]      (default: build/app/gloop; each ../Resources)
#   RUNS=N (5)  PLAY=N (1200)  CORES=LIST (0-3: taskset's CPU list, the same for every binary)
#   EVERY_FRAME=1: every binary runs with build/bench/libgl_finish_each_frame.so preloaded, which
#   finishes the frame before each clear: a commit whose offscreen frames were never flushed
#   (7e47ca7) has llvmpipe drop the frames a later clear covers, and is then timed drawing them.
#   EVERY_FRAME_LIB=PATH names the library elsewhere.
# The runs of all the binaries interleave, so a load on the machine falls on each of them alike.
set -euo pipefail

binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=(build/app/gloop)
runs=${RUNS:-5}
play=${PLAY:-1200}
cores=${CORES:-0-3}
frames=$((60 + 60 + play))
# llvmpipe draws on as many threads as the cores it is given, whatever the machine has.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
export LP_NUM_THREADS=${LP_NUM_THREADS:-$(taskset -c "$cores" nproc)}
preload=""
if [ -n "${EVERY_FRAME:-}" ]; then
  preload=$(realpath "${EVERY_FRAME_LIB:-build/bench/libgl_finish_each_frame.so}")
  [ -f "$preload" ] || { echo "offscreen_frame.sh: no $preload (cmake --build build --target gl_finish_each_frame)" >&2; exit 2; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/play_script.sh
. "$(dirname "$0")/play_script.sh"
play_script "$play" >"$work/play.jsonl"

echo "offscreen frames: $frames a run, cores $cores, llvmpipe threads $LP_NUM_THREADS, load $(cut -d' ' -f1-3 /proc/loadavg)${preload:+, every frame drawn ($preload)}"
results="$work/results"
for run in $(seq "$runs"); do
  for index in "${!binaries[@]}"; do
    gloop=${binaries[$index]}
    res=$(dirname "$(dirname "$gloop")")/Resources
    rm -rf "$work/writable" && mkdir -p "$work/writable"
    LD_PRELOAD="$preload" /usr/bin/time -f '%e %U %S' -o "$work/time.txt" taskset -c "$cores" "$gloop" --headless --render --seed 7 \
      --resources "$res" --writable "$work/writable/" --script "$work/play.jsonl" >/dev/null 2>"$work/err.txt" ||
      { echo "$gloop failed:" >&2; cat "$work/err.txt" >&2; exit 1; }
    read -r wall user sys <"$work/time.txt"
    awk -v i="$index" -v r="$run" -v b="$gloop" -v w="$wall" -v u="$user" -v s="$sys" -v f="$frames" \
      'BEGIN { printf "run %d  %-45s wall %6.2f s  cpu %6.2f s  %6.3f ms / %6.2f cpu-ms a frame\n", r, b, w, u + s, w * 1000 / f, (u + s) * 1000 / f }'
    echo "$index $wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" >>"$results"
  done
done
echo "median of $runs runs:"
for index in "${!binaries[@]}"; do
  wall=$(awk -v i="$index" '$1 == i { print $2 }' "$results" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  cpu=$(awk -v i="$index" '$1 == i { print $3 }' "$results" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  awk -v b="${binaries[$index]}" -v w="$wall" -v c="$cpu" -v f="$frames" \
    'BEGIN { printf "  %-45s %6.3f ms a frame  %6.2f cpu-ms a frame\n", b, w * 1000 / f, c * 1000 / f }'
done
