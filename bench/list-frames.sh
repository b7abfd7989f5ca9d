#!/usr/bin/env bash
# The match lists at 720 × 1280 with 500 loaded rows: single frames while a list is dragged
# down its whole length, the rows drawn as they come near the view, median and 99th percentile,
# beside the 16.7 ms a frame has at 60 frames a second.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target list_frames content >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/list_frames" --benchmark_format=json >"$work/b.json" 2>/dev/null
python3 - "$work/b.json" <<'PY'
import json, sys
budget = 16.7
rows = {b["run_name"].split("/iterations")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
names = {
    "BM_ChallengeListScroll": "challenge list, 500 rows, scrolled",
    "BM_ResultListScroll": "results list, 500 rows, scrolled",
}
print(f"{'ms at 720 x 1280':36}{'median':>9}{'p99':>9}{'p99/16.7':>10}{'samples':>9}")
for key, label in names.items():
    b = rows[key]
    print(f"{label:36}{b['median_ms']:9.2f}{b['p99_ms']:9.2f}{b['p99_ms'] / budget:10.2f}{int(b['frames']):9d}")
PY
