#!/usr/bin/env bash
# The word-card deck and the chapter quiz at 720 × 1280: opening a 25-word chapter's deck
# or quiz to its first complete frame, and single frames during a card slide, a flip and a
# quiz's change of question, median and 99th percentile,
# beside the 16.7 ms a frame has at 60 frames a second.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target deck_frames content >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/deck_frames" --benchmark_format=json >"$work/b.json" 2>/dev/null
python3 - "$work/b.json" <<'PY'
import json, sys
budget = 16.7
rows = {b["run_name"].split("/iterations")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
names = {
    "BM_DeckEntry/firstOfRun:1": "deck entry, first of the run",
    "BM_DeckEntry/firstOfRun:0": "deck entry, later",
    "BM_SlideFrame": "frame during a slide",
    "BM_FlipFrame": "frame during a flip",
    "BM_StillFrame": "frame, nothing moving",
    "BM_QuizEntry/firstOfRun:1": "quiz entry, first of the run",
    "BM_QuizEntry/firstOfRun:0": "quiz entry, later",
    "BM_QuizFrame": "quiz frame, question change",
}
print(f"{'ms at 720 x 1280':32}{'median':>9}{'p99':>9}{'p99/16.7':>10}{'samples':>9}")
for key, label in names.items():
    b = rows[key]
    print(f"{label:32}{b['median_ms']:9.2f}{b['p99_ms']:9.2f}{b['p99_ms'] / budget:10.2f}{int(b['frames']):9d}")
PY
