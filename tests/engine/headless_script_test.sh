#!/usr/bin/env bash
# Runs `gloop --headless` on a script with a broken line: the line is reported on standard error,
# the rest still runs, and every line on standard output is one JSON dump.
set -euo pipefail
gloop=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$gloop" --headless --writable "$work/writable" --seed 5 --frame 1024x768 --script "$script" \
  >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 1 ]; then
  echo "expected exit code 1 (one failed line), got $status"; cat "$work/err"; exit 1
fi
grep -q 'gloop: line 3: not valid JSON' "$work/err" || { echo "no error line for line 3"; cat "$work/err"; exit 1; }
python3 - "$work/out" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == 2, f"expected 2 dumps, got {len(lines)}"
dumps = [json.loads(line) for line in lines]
assert dumps[0]["frame"] == 60 and dumps[1]["frame"] == 90, [d["frame"] for d in dumps]
for d in dumps:
    for key in ("frame", "time", "scenes", "tree", "audio", "host", "log"):
        assert key in d, key
    assert isinstance(d["tree"], dict) and "children" in d["tree"]
PY
