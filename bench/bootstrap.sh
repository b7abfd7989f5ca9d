#!/usr/bin/env bash
# The word database's bootstrap, first and later start, in the app and by SQLite's C API
# in the same process on the same statements, the check that the copy is whole included
# (no process start on either side), in one run: medians of 15 starts each and their
# ratio. A figure that could not be measured fails the run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target bootstrap content >/dev/null
"$build/bench/bootstrap" --config "$config" --benchmark_format=json >"$work/b.json" 2>"$work/err.txt" ||
  bench_fail "the benchmark program failed: $(tail -n 3 "$work/err.txt")"
python3 - "$work/b.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
failed = [b["run_name"] + ": " + b.get("error_message", "") for b in runs if b.get("error_occurred")]
rows = {b["run_name"].split("/")[0]: b["real_time"] for b in runs if b.get("aggregate_name") == "median"}
need = [f"BM_{s}_{w}" for s in ("FirstStart", "LaterStart") for w in ("App", "Sqlite3")] + ["BM_Sqlite3_NoStatements"]
missing = [k for k in need if k not in rows]
if failed or missing:
    sys.exit("bootstrap: not measured: " + "; ".join(failed + missing))
print("word database bootstrap, median of 15 starts, in ms")
print(f"{'':14}{'app':>10}{'sqlite3 C':>10}{'ratio':>8}")
for start in ("FirstStart", "LaterStart"):
    app, cli = rows[f"BM_{start}_App"], rows[f"BM_{start}_Sqlite3"]
    print(f"{start:14}{app:10.2f}{cli:10.2f}{app / cli:8.2f}")
print(f"sqlite3 C API, open and close alone: {rows['BM_Sqlite3_NoStatements']:.2f} ms")
PY
