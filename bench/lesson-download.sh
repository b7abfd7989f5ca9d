#!/usr/bin/env bash
# One lesson archive (500 files) from the local content server, fetched and unpacked by
# the app's download and extraction and by curl -o followed by unzip -q, in one run:
# medians of 15 lessons each and their ratio.
#
#   bench/lesson-download.sh      starts the content server in build/run when it is not running
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
config="${VARNELLE_CONFIG:-$root/config/varnelle.json}"
host=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["contentServer"]["host"])' "$config")
work="$(mktemp -d)"
started=""
cleanup() {
  rm -rf "$work"
  if [ -n "$started" ]; then bash "$root/scripts/content-server-stop" "$build/run" >/dev/null || true; fi
}
trap cleanup EXIT
cmake --build "$build" --target lesson_download archives >/dev/null
if ! curl -sfI "$host/uploads/zips/lesson2.zip" >/dev/null; then
  bash "$root/scripts/content-server-start" "$build/content-server" "$build/run" >/dev/null
  started=1
fi
"$build/bench/lesson_download" --benchmark_format=json >"$work/b.json" 2>/dev/null
python3 - "$work/b.json" <<'PY'
import json, sys
rows = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
app, cli = rows["BM_Lesson_App"], rows["BM_Lesson_Curl"]
print("one lesson archive (500 files) fetched and unpacked, median of 15, in ms")
print(f"{'app':>10}{'curl+unzip':>12}{'ratio':>8}")
print(f"{app:10.1f}{cli:12.1f}{app / cli:8.2f}")
PY
