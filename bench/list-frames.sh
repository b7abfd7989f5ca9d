#!/usr/bin/env bash
# The people and match lists at 720 × 1280 with 500 loaded rows: single frames while a list
# is dragged, the rows drawn as they come near the view, median and 99th percentile, beside
# the 16.7 ms a frame has at 60 frames a second. Every other player has a photo of their own
# (320 to 720 pixels a side), served by a web server of this script on a free port: each list
# once with an empty photo cache (the pictures fetched and decoded while it moves) and once
# with them all fetched and shown before (the reference). Runs the two side by side RUNS
# times (default 3), interleaved, with the machine's load at each run. The friend list and
# the ranking are filled from the tests' backend, started in the benchmarks' run folder when
# it is not running there.
#
# BEFORE_BUILD=DIR (another build folder, of other code, with its own build/bench/list_frames)
# runs that program beside this one in each run, first, and prints both, to compare a change.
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
builds=("$build")
if [ -n "${BEFORE_BUILD:-}" ]; then
  [ -x "$BEFORE_BUILD/bench/list_frames" ] || bench_fail "no $BEFORE_BUILD/bench/list_frames"
  builds=("$BEFORE_BUILD" "$build")
fi
bench_servers_up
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
  for b in "${!builds[@]}"; do
    uptime >"$work/load$i-$b"
    QT_QPA_PLATFORM=offscreen "${builds[$b]}/bench/list_frames" --config "$config" --pictures "$work/pictures" \
      --pictures-url "$url" --benchmark_format=json >"$work/b$i-$b.json" 2>"$work/err" ||
      bench_fail "run $i of ${builds[$b]} failed: $(tail -n 3 "$work/err")"
  done
done
python3 - "$work" "$runs" "${builds[@]}" <<'PY'
import json, statistics, sys
work, runs, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
budget = 16.7
names = {
    "BM_ChallengeListScroll": "challenge list",
    "BM_ResultListScroll": "results list",
    "BM_HistoryListScroll": "history list",
    "BM_FriendListScroll": "friends list",
    "BM_RankingListScroll": "ranking list",
}
for b, folder in enumerate(builds):
    figures = {}
    print(f"\n{folder}" if len(builds) > 1 else "")
    for i in range(1, runs + 1):
        print(f"run {i}: load {open(f'{work}/load{i}-{b}').read().split('load average:')[1].strip()}")
        for r in json.load(open(f"{work}/b{i}-{b}.json"))["benchmarks"]:
            if r.get("error_occurred"):
                sys.exit(f"list-frames: not measured: {r['run_name']}: {r.get('error_message')}")
            name, arg = r["run_name"].split("/")[:2]
            figures.setdefault((name, arg), []).append(r)
    print(f"\n{'ms at 720 x 1280, 500 rows':40}{'median':>9}{'p99':>9}{'p99/16.7':>10}{'spread p99':>16}{'frames':>8}")
    for key, label in names.items():
        for arg, what in (("cached:1", "pictures cached (reference)"), ("cached:0", "pictures fetched")):
            rs = figures.get((key, arg), [])
            if not rs:
                continue
            med = statistics.median(r["median_ms"] for r in rs)
            p99s = sorted(r["p99_ms"] for r in rs)
            p99 = statistics.median(p99s)
            spread = f"{p99s[0]:.2f}-{p99s[-1]:.2f}"
            print(f"{label + ', ' + what:40}{med:9.2f}{p99:9.2f}{p99 / budget:10.2f}{spread:>16}{int(rs[0]['frames']):8d}")
PY
