#!/usr/bin/env bash
# The people and match lists at 720 × 1280 with 500 loaded rows: single frames while a list
# is dragged, the rows drawn as they come near the view, median and 99th percentile, beside
# the 16.7 ms a frame has at 60 frames a second. Every other player has a photo of their own
# (320 to 720 pixels a side), served by a web server of this script on a free port: each list
# once with an empty photo cache (the pictures fetched and decoded while it moves) and once
# with them all fetched and shown before (the reference). Runs the two side by side RUNS
# times (default 3), interleaved, with the machine's load at each run.
source "$(dirname "$0")/lib.sh"
set -euo pipefail
runs="${RUNS:-3}"
work="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  bench_cleanup
}
trap cleanup EXIT
cmake --build "$build" --target list_frames content >/dev/null
mkdir -p "$work/pictures"
# A free port: the server binds port 0 and says which one it got.
python3 - "$work/pictures" >"$work/port" 2>/dev/null <<'PY' &
import http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=sys.argv[1], **k)
    def log_message(self, *a):
        pass
httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
PY
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || bench_fail "the picture server did not start"
url="http://127.0.0.1:$(cat "$work/port")/"
for i in $(seq "$runs"); do
  uptime >"$work/load$i"
  QT_QPA_PLATFORM=offscreen "$build/bench/list_frames" --config "$config" --pictures "$work/pictures" \
    --pictures-url "$url" --benchmark_format=json >"$work/b$i.json" 2>/dev/null || bench_fail "run $i failed"
done
python3 - "$work" "$runs" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
budget = 16.7
names = {
    "BM_ChallengeListScroll": "challenge list",
    "BM_ResultListScroll": "results list",
    "BM_HistoryListScroll": "history list",
    "BM_FriendListScroll": "friends list",
}
figures = {}
for i in range(1, runs + 1):
    print(f"run {i}: load {open(f'{work}/load{i}').read().split('load average:')[1].strip()}")
    for b in json.load(open(f"{work}/b{i}.json"))["benchmarks"]:
        name, arg = b["run_name"].split("/")[:2]
        figures.setdefault((name, arg), []).append(b)
print(f"\n{'ms at 720 x 1280, 500 rows':40}{'median':>9}{'p99':>9}{'p99/16.7':>10}{'spread p99':>16}{'frames':>8}")
for key, label in names.items():
    for arg, what in (("cached:1", "pictures cached (reference)"), ("cached:0", "pictures fetched")):
        bs = figures.get((key, arg), [])
        if not bs:
            continue
        med = statistics.median(b["median_ms"] for b in bs)
        p99s = sorted(b["p99_ms"] for b in bs)
        p99 = statistics.median(p99s)
        spread = f"{p99s[0]:.2f}-{p99s[-1]:.2f}"
        print(f"{label + ', ' + what:40}{med:9.2f}{p99:9.2f}{p99 / budget:10.2f}{spread:>16}{int(bs[0]['frames']):8d}")
PY
