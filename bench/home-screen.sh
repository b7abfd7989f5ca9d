#!/usr/bin/env bash
# The home screen at 720 x 1280 against the 16.7 ms frame of a 60 fps screen: from the
# first and a later entry to the first frame, and one frame; medians of 15 runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target home_screen content >/dev/null
"$build/bench/home_screen" --benchmark_format=json >"$work/b.json" 2>/dev/null
python3 - "$work/b.json" <<'PY'
import json, sys
rows = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
budget = 1000 / 60
print("home screen at 720 x 1280, median of 15 runs, in ms, against a 60 fps frame")
print(f"{'':34}{'ms':>8}{'budget':>8}{'ratio':>8}")
for name, label in (("BM_FirstEntry", "first entry to its first frame"),
                    ("BM_LaterEntry", "later entry to its first frame"),
                    ("BM_DrawFrame", "one frame")):
    t = rows[name]
    print(f"{label:34}{t:8.2f}{budget:8.2f}{t / budget:8.2f}")
PY
