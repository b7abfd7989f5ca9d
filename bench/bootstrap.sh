#!/usr/bin/env bash
# The word database's bootstrap, first and later start, in the app and by SQLite's C API
# in the same process on the same statements (no process start on either side), in one
# run: medians of 15 starts each and their ratio.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target bootstrap content >/dev/null
"$build/bench/bootstrap" --benchmark_format=json >"$work/b.json" 2>/dev/null
python3 - "$work/b.json" <<'PY'
import json, sys
rows = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
print("word database bootstrap, median of 15 starts, in ms")
print(f"{'':14}{'app':>10}{'sqlite3 C':>10}{'ratio':>8}")
for start in ("FirstStart", "LaterStart"):
    app, cli = rows[f"BM_{start}_App"], rows[f"BM_{start}_Sqlite3"]
    print(f"{start:14}{app:10.2f}{cli:10.2f}{app / cli:8.2f}")
print(f"sqlite3 C API, open and close alone: {rows['BM_Sqlite3_NoStatements']:.2f} ms")
PY
