#!/usr/bin/env bash
# Start-up: the time from launch to the exit after one frame (hyperfine) and to the end of that
# frame (first_frame.py), headless with the null renderer and with --render (offscreen GLES2 on
# llvmpipe), and the peak resident memory of 60 menu frames with the null renderer.
#   bench/startup.sh GLOOP [GLOOP...]   (default: build/app/gloop; each binary's ../Resources)
# Give the binaries of two commits to compare them in the same run.
set -euo pipefail

if ! command -v hyperfine >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends hyperfine >/dev/null
fi

binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=(build/app/gloop)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo '{"cmd":"tick","frames":1}' >"$work/first.jsonl"
echo '{"cmd":"tick","frames":60}' >"$work/menu.jsonl"
mkdir -p "$work/w"

commands=()
for gloop in "${binaries[@]}"; do
  res=$(dirname "$(dirname "$gloop")")/Resources
  for flag in "" "--render"; do
    commands+=("$gloop --headless $flag --resources $res --writable $work/w/ --script $work/first.jsonl")
  done
done
hyperfine -N --warmup 3 --runs "${RUNS:-30}" "${commands[@]}"

# hyperfine's figures run to the process's exit; this one stops at the end of the first frame.
echo
python3 "$(dirname "$0")/first_frame.py" --runs "${RUNS:-30}" "${binaries[@]}"

echo
printf '%-50s %22s\n' binary "menu peak RSS (MB)"
for gloop in "${binaries[@]}"; do
  res=$(dirname "$(dirname "$gloop")")/Resources
  /usr/bin/time -v "$gloop" --headless --resources "$res" --writable "$work/w/" --script "$work/menu.jsonl" \
    >/dev/null 2>"$work/time.txt"
  rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/time.txt")
  awk -v b="$gloop" -v k="$rss" 'BEGIN { printf "%-50s %22.1f\n", b, k / 1024 }'
done
