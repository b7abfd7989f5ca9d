#!/usr/bin/env bash
# The search over all 30 lessons (every lesson present, 6,850 words) at 720 × 1280, from the
# field's submit to the drawn list, and the query alone, median and 99th percentile, beside
# the sqlite3 command running the same statement on a copy of the same database in the
# same run (the statement's own time as the command's timer gives it), both in turn with
# each of the app's searches and in a run of its own after them;
# and the same as one sqlite3 process per search, as a shell runs it; and the bookmark deck
# over 500 bookmarks to its first frame.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${RUNS:-200}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target search_bookmarks content >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/search_bookmarks" --sql "$work/search.sql" --database "$work/words.sqlite" \
  --benchmark_format=json >"$work/b.json" 2>/dev/null
# The command's own timer, once per statement (its processor time: the wall time it prints
# is in whole milliseconds); one search is as many statements as the file has lines.
{ echo ".timer on"; echo ".output /dev/null"; for _ in $(seq "$runs"); do cat "$work/search.sql"; done; } >"$work/runs.sql"
sqlite3 "$work/words.sqlite" <"$work/runs.sql" 2>&1 | grep '^Run Time' >"$work/times.txt" || true
python3 - "$work/b.json" "$work/times.txt" "$work/words.sqlite" "$work/search.sql" <<'PY'
import json, subprocess, sys, time
rows = {b["run_name"].split("/iterations")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
real = [(float(l.split()[5]) + float(l.split()[7])) * 1000 for l in open(sys.argv[2]) if l.startswith("Run Time")]
n = max(1, sum(1 for l in open(sys.argv[4]) if l.strip()))
per = [sum(real[i:i + n]) for i in range(0, len(real) - n + 1, n)]
per.sort()
print(f"{'ms':44}{'median':>9}{'p99':>9}{'samples':>9}")
for key, label in [("BM_SearchDrawn", "search, submit to drawn list"),
                   ("BM_SearchQuery", "search, the query alone"),
                   ("BM_PresenceTest", "the lessons' presence test, once a visit"),
                   ("BM_BookmarkDeck", "bookmark deck of 500, to its first frame")]:
    b = rows[key]
    print(f"{label:44}{b['median_ms']:9.2f}{b['p99_ms']:9.2f}{int(b['samples']):9d}")
    if "cpu_median_ms" in b:
        print(f"{'  the same, processor time':44}{b['cpu_median_ms']:9.2f}{b['cpu_p99_ms']:9.2f}{int(b['samples']):9d}")
    if "sqlite3_median_ms" in b:
        print(f"{'  sqlite3 command, in turn with each search':44}{b['sqlite3_median_ms']:9.2f}{b['sqlite3_p99_ms']:9.2f}{int(b['samples']):9d}")
if per:
    print(f"{'sqlite3 command, the same statement, alone':44}{per[len(per) // 2]:9.2f}{per[min(len(per) - 1, int(0.99 * len(per)))]:9.2f}{len(per):9d}")
# The command as a shell runs it: one process per search, started, the database opened,
# the statement run and its rows written.
sql = open(sys.argv[4], "rb").read()
walls = []
for _ in range(50):
    t0 = time.perf_counter()
    subprocess.run(["sqlite3", sys.argv[3]], input=sql, stdout=subprocess.DEVNULL, check=True)
    walls.append((time.perf_counter() - t0) * 1000)
walls.sort()
print(f"{'sqlite3 command, one process per search':44}{walls[len(walls) // 2]:9.2f}{walls[min(len(walls) - 1, int(0.99 * len(walls)))]:9.2f}{len(walls):9d}")
print(f"hits per search: {int(rows['BM_SearchDrawn']['hits'])}; cards in the bookmark deck: {int(rows['BM_BookmarkDeck']['cards'])}")
PY
