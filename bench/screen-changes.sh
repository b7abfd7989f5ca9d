#!/usr/bin/env bash
# Screen changes at 720 x 1280, frame by frame, on every road of the home screen, its side
# menu, its pickers and its lists, forward and back, first visit and later, and on the roads
# of a signed-in user (bench/screen_changes.cpp): RUNS runs (default 3), each a process of
# its own, with the machine's load before each; the 99th percentile of every road's frames
# beside the frame's 16.7 ms (goal at most 0.4 of it), median and spread over the runs, and
# the reference of the same runs: the home screen's frames standing still.
#
# The signed-in roads need the tests' backend: it is started in the benchmarks' run folder
# when it is not running there (bench/lib.sh), and stopped at the end.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$root/bench/backend-up.sh"
runs="${RUNS:-3}"
cmake --build "$build" --target screen_changes content >/dev/null
for ((i = 0; i < runs; ++i)); do
  load=$(cut -d' ' -f1 /proc/loadavg)
  out=$(QT_QPA_PLATFORM=offscreen "$build/bench/screen_changes" --config "$config" "$@" 2>"$work/err" | tail -1) || {
    cat "$work/err" >&2
    exit 1
  }
  echo "{\"load\": $load, \"run\": $out}" >>"$work/runs.jsonl"
done
python3 - "$work/runs.jsonl" <<'PY'
import json, statistics, sys
budget = 16.7
runs = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
if not runs:
    sys.exit("screen_changes measured nothing")
def cell(values):
    return f"{statistics.median(values):6.2f} ({min(values):.2f}-{max(values):.2f})"
print(f"{'ms at 720 x 1280, ' + str(len(runs)) + ' runs':44}{'p99, median (spread)':>24}{'p99/16.7':>10}{'max':>8}{'frames':>8}")
keys = [(r["road"], r["visit"]) for r in runs[0]["run"]["roads"]]
for road, visit in keys:
    rows = [next(x for x in r["run"]["roads"] if x["road"] == road and x["visit"] == visit) for r in runs]
    p99 = [x["p99_ms"] for x in rows]
    print(f"{road + ', ' + visit:44}{cell(p99):>24}{statistics.median(p99) / budget:10.2f}"
          f"{max(x['max_ms'] for x in rows):8.1f}{rows[0]['frames']:8d}")
for key, label in (("first", "every home road, first visit"), ("later", "every home road, later visit"),
                   ("signedInFirst", "every signed-in road, first visit"),
                   ("signedInLater", "every signed-in road, later visit"),
                   ("still", "reference: home screen standing still")):
    p99 = [r["run"][key]["p99_ms"] for r in runs]
    print(f"{label:44}{cell(p99):>24}{statistics.median(p99) / budget:10.2f}"
          f"{max(r['run'][key]['max_ms'] for r in runs):8.1f}{runs[0]['run'][key]['frames']:8d}")
print("goal: p99 at most 0.4 of 16.7 ms on every road; load before each run: " + " ".join(str(r["load"]) for r in runs))
PY
