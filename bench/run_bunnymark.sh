#!/usr/bin/env bash
# bunnymark in one command: builds the three contenders and the hand-written limit (raw GLES2,
# one draw call a frame, no engine) and runs each at 1,000 and 10,000 sprites, offscreen on
# Mesa's llvmpipe. Gloop and SDL2 need no display (EGL surfaceless and
# SDL's offscreen driver); SFML makes its context through GLX, so it gets a private Xvfb.
#
#   bench/run_bunnymark.sh [build-dir]      (default: build)
#   FRAMES=N   timed frames a run (200)      ROUNDS=N   runs of each contender, interleaved (3)
#
# Every run prints its own line; the summary gives each contender's median, so one run slowed
# by something else on the machine does not decide the comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${GLOOP_BUILD_DIR:-build}}
frames=${FRAMES:-200}
rounds=${ROUNDS:-3}
counts=(1000 10000)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target bunnymark_stage bunnymark_raw bunnymark_sdl bunnymark_sfml bunnymark_draw_counter >/dev/null
bin="$build/bench/bunnymark"
# The same draw-call counter in every contender, so the draw calls are counted, not claimed.
counter="$(cd "$bin" && pwd)/libbunnymark_draw_counter.so"

# Every contender draws with llvmpipe, whatever GPU the machine has, on the same number of
# rasterizer threads: few enough (4, or the cores there are) that other work on the machine
# does not starve one contender more than another. LP_NUM_THREADS=N overrides it.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
cores=$(nproc)
export LP_NUM_THREADS=${LP_NUM_THREADS:-$((cores < 4 ? cores : 4))}

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
if [ -n "$display" ] && command -v Xvfb >/dev/null; then
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
fi

echo "bunnymark: $cores cores, llvmpipe threads $LP_NUM_THREADS, load $(cut -d' ' -f1-3 /proc/loadavg), frame 960x640, $frames timed frames after warm-up, $rounds rounds"
results=$(mktemp)
for count in "${counts[@]}"; do
  for _ in $(seq "$rounds"); do
    LD_PRELOAD="$counter" "$bin/bunnymark_stage" --count "$count" --frames "$frames" 2>/dev/null | tee -a "$results"
    LD_PRELOAD="$counter" "$bin/bunnymark_raw" --count "$count" --frames "$frames" 2>/dev/null | tee -a "$results"
    LD_PRELOAD="$counter" "$bin/bunnymark_sdl" --count "$count" --frames "$frames" | tee -a "$results"
    if [ -n "$xvfb_pid" ]; then
      DISPLAY="$display" LD_PRELOAD="$counter" "$bin/bunnymark_sfml" --count "$count" --frames "$frames" | tee -a "$results"
    else
      echo "sfml-vertexarray     skipped: no Xvfb"
    fi
  done
done
echo "median of $rounds rounds:"
awk '{
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
    key = $1 " " f["sprites"]; n[key]++; ms[key, n[key]] = f["ms_per_frame"]; calls[key] = f["draw_calls"]
  }
  END {
    for (key in n) {
      m = n[key]
      for (i = 1; i <= m; ++i) v[i] = ms[key, i]
      for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      split(key, part, " ")
      printf "  %-20s sprites=%-6s ms_per_frame=%8.3f draw_calls=%s\n", part[1], part[2], v[int((m + 1) / 2)], calls[key]
    }
  }' "$results" | sort -k2,2 -k3,3
rm -f "$results"
