#!/usr/bin/env bash
# bunnymark in one command: builds the three contenders and runs each at 1,000 and 10,000
# sprites, offscreen on Mesa's llvmpipe. Gloop and SDL2 need no display (EGL surfaceless and
# SDL's offscreen driver); SFML makes its context through GLX, so it gets a private Xvfb.
#
#   bench/run_bunnymark.sh [build-dir]      (default: build; FRAMES=N to change the length)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${GLOOP_BUILD_DIR:-build}}
frames=${FRAMES:-200}
counts=(1000 10000)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target bunnymark_stage bunnymark_sdl bunnymark_sfml >/dev/null
bin="$build/bench/bunnymark"

# Every contender draws with llvmpipe, whatever GPU the machine has.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe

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

echo "bunnymark: $(nproc) cores, frame 960x640, $frames timed frames after warm-up"
for count in "${counts[@]}"; do
  "$bin/bunnymark_stage" --count "$count" --frames "$frames"
  "$bin/bunnymark_sdl" --count "$count" --frames "$frames"
  if [ -n "$xvfb_pid" ]; then
    DISPLAY="$display" "$bin/bunnymark_sfml" --count "$count" --frames "$frames"
  else
    echo "sfml-vertexarray       skipped: no Xvfb"
  fi
done
