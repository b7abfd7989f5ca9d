#!/usr/bin/env bash
# The search over all 30 lessons (every lesson present, 6,850 words) at 720 × 1280, from the
# field's submit to the drawn list, and the query alone, median and 99th percentile, beside
# the reference: the same statement on SQLite's C API in the same process, prepared once
# and bound at each search as the app does, on a copy of the same database, in turn with
# each of the app's searches; the sqlite3 command as a shell runs it (one process per
# search, for scale); and the bookmark deck over 500 bookmarks to its first frame. A figure
# that could not be measured fails the run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target search_bookmarks content >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/search_bookmarks" --config "$config" --sql "$work/search.sql" \
  --database "$work/words.sqlite" --benchmark_format=json >"$work/b.json" 2>"$work/err.txt" ||
  bench_fail "the benchmark program failed: $(tail -n 3 "$work/err.txt")"
python3 - "$work/b.json" "$work/words.sqlite" "$work/search.sql" <<'PY'
import json, subprocess, sys, time
runs = json.load(open(sys.argv[1]))["benchmarks"]
failed = [b["run_name"] + ": " + b.get("error_message", "") for b in runs if b.get("error_occurred")]
if failed:
    sys.exit("search-bookmarks: not measured: " + "; ".join(failed))
rows = {b["run_name"].split("/iterations")[0]: b for b in runs}
need = ["BM_SearchDrawn", "BM_SearchQuery", "BM_PresenceTest", "BM_BookmarkDeck"]
missing = [k for k in need if k not in rows or "median_ms" not in rows[k]] + \
          (["the reference"] if "c_median_ms" not in rows.get("BM_SearchQuery", {}) else [])
if missing:
    sys.exit("search-bookmarks: not measured: " + ", ".join(missing))
print(f"{'ms':44}{'median':>9}{'p99':>9}{'samples':>9}")
for key, label in [("BM_SearchDrawn", "search, submit to drawn list"),
                   ("BM_SearchQuery", "search, the query alone"),
                   ("BM_PresenceTest", "the lessons' presence test, once a visit"),
                   ("BM_BookmarkDeck", "bookmark deck of 500, to its first frame")]:
    b = rows[key]
    print(f"{label:44}{b['median_ms']:9.2f}{b['p99_ms']:9.2f}{int(b['samples']):9d}")
    if "cpu_median_ms" in b:
        print(f"{'  the same, processor time':44}{b['cpu_median_ms']:9.2f}{b['cpu_p99_ms']:9.2f}{int(b['samples']):9d}")
    if "c_median_ms" in b:
        print(f"{'  reference, C API, prepared once':44}{b['c_median_ms']:9.2f}{b['c_p99_ms']:9.2f}{int(b['samples']):9d}")
        print(f"{'  reference, processor time':44}{b['c_cpu_median_ms']:9.2f}{b['c_cpu_p99_ms']:9.2f}{int(b['samples']):9d}")
        print(f"{'  app / reference, median (wall, processor)':44}{b['median_ms'] / b['c_median_ms']:9.2f}{b['cpu_median_ms'] / b['c_cpu_median_ms']:9.2f}")
# The command as a shell runs it: one process per search, started, the database opened,
# the statement run and its rows written.
sql = open(sys.argv[3], "rb").read()
walls = []
for _ in range(50):
    t0 = time.perf_counter()
    subprocess.run(["sqlite3", sys.argv[2]], input=sql, stdout=subprocess.DEVNULL, check=True)
    walls.append((time.perf_counter() - t0) * 1000)
walls.sort()
print(f"{'sqlite3 command, one process per search':44}{walls[len(walls) // 2]:9.2f}{walls[min(len(walls) - 1, int(0.99 * len(walls)))]:9.2f}{len(walls):9d}")
print(f"hits per search: {int(rows['BM_SearchDrawn']['hits'])}; cards in the bookmark deck: {int(rows['BM_BookmarkDeck']['cards'])}")
PY
