#!/usr/bin/env bash
# Cold start to the first drawn frame, offscreen: the app's splash against a bare Qt
# window, median of RUNS runs each, and the peak resident memory of both.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${RUNS:-15}"
export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
app=("$build/varnelle" --documents "$work/docs" --temporary "$work/tmp")
# The first start copies the word database; measure the usual later start, as a user sees it.
VARNELLE_QUIT_AFTER_FIRST_FRAME=1 "${app[@]}" >/dev/null 2>&1
hyperfine --runs "$runs" --warmup 2 --export-json "$work/h.json" -N \
  "env VARNELLE_QUIT_AFTER_FIRST_FRAME=1 ${app[*]}" "$build/bench/bare_window" >/dev/null
rss() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
app_rss=$(VARNELLE_QUIT_AFTER_FIRST_FRAME=1 rss "${app[@]}")
bare_rss=$(rss "$build/bench/bare_window")
python3 - "$work/h.json" "$app_rss" "$bare_rss" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
app, bare = (x["median"] * 1000 for x in r)
a_rss, b_rss = int(sys.argv[2]), int(sys.argv[3])
print(f"cold start to first frame, median of {len(r[0]['times'])} runs")
print(f"  varnelle (splash)  {app:8.1f} ms   peak RSS {a_rss/1024:7.1f} MiB")
print(f"  bare Qt window     {bare:8.1f} ms   peak RSS {b_rss/1024:7.1f} MiB")
print(f"  ratio              {app/bare:8.2f} x            {a_rss/b_rss:7.2f} x")
PY
