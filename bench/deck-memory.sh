#!/usr/bin/env bash
# Memory with a word-card deck or a chapter quiz open at 720 × 1280: the resident memory on
# the home screen, after walking through every card (or question), and the process's peak;
# three runs of each walk, interleaved, each in a process of its own: median and spread.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${RUNS:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target deck_memory content >/dev/null
for ((i = 0; i < runs; ++i)); do
  for walk in deck quiz; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    QT_QPA_PLATFORM=offscreen "$build/bench/deck_memory" "$walk" 2>/dev/null | tail -1 |
      sed "s/}\$/, \"load\": $load}/" >>"$work/runs.jsonl"
  done
done
python3 - "$work/runs.jsonl" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
if not rows:
    sys.exit("deck_memory measured nothing")
print(f"{'MB (10^6 bytes), 720 x 1280':30}{'home':>16}{'open, after walk':>20}{'peak':>16}{'goal':>8}  load at each run")
for walk in ("deck", "quiz"):
    r = [x for x in rows if x["walk"] == walk]
    cell = lambda k: f"{statistics.median(x[k] for x in r):6.1f} ({min(x[k] for x in r):.1f}-{max(x[k] for x in r):.1f})"
    loads = " ".join(str(x["load"]) for x in r)
    print(f"{walk:30}{cell('home_mb'):>16}{cell('open_mb'):>20}{cell('peak_mb'):>16}{'<= 60':>8}  {loads}")
PY
