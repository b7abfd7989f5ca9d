#!/usr/bin/env bash
# One lesson archive (500 files) from the local content server, fetched and unpacked by
# the app's download and extraction and by curl -o followed by unzip -q, in one run:
# medians of 15 lessons each and their ratio.
#
#   bench/lesson-download.sh      starts the tests' servers in the benchmarks' run folder
#                                 when they are not running there
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cmake --build "$build" --target lesson_download archives >/dev/null
source "$root/bench/backend-up.sh"
"$build/bench/lesson_download" --config "$config" --benchmark_format=json >"$work/b.json" 2>"$work/err.txt" ||
  bench_fail "the benchmark program failed: $(tail -n 3 "$work/err.txt")"
python3 - "$work/b.json" <<'PY'
import json, sys
rows = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
app, cli = rows["BM_Lesson_App"], rows["BM_Lesson_Curl"]
print("one lesson archive (500 files) fetched and unpacked, median of 15, in ms")
print(f"{'app':>10}{'curl+unzip':>12}{'ratio':>8}")
print(f"{app:10.1f}{cli:12.1f}{app / cli:8.2f}")
PY
