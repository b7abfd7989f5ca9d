#!/usr/bin/env bash
# The sign-in road side by side in one run: a small client making the road's two backend
# requests in sequence from one process on one kept connection (POST login, then PUT
# users/<id> with the device binding, the session token of the first in the second;
# bench/rest_road.py), then the app from the release of a tap on "Sign In" to the first
# frame of the signed-in home screen (bench/sign_in.cpp); COUNT sign-ins each, p50 and p99
# in milliseconds.
#
#   bench/sign-in.sh [COUNT]    starts the tests' servers in the benchmarks' run folder
#                               when they are not running there
set -euo pipefail
source "$(dirname "$0")/lib.sh"
count="${1:-50}"

read -r url app_id rest_key <<<"$(config_get backend.serverURL backend.applicationId backend.restApiKey | tr '\n' ' ')"
[ -n "$rest_key" ] || bench_fail "the configuration lacks backend.serverURL, backend.applicationId, backend.restApiKey"
source "$root/bench/backend-up.sh"
cmake --build "$build" --target sign_in >/dev/null

VARNELLE_URL="$url" VARNELLE_APP_ID="$app_id" VARNELLE_REST_KEY="$rest_key" \
  python3 "$root/bench/rest_road.py" sign-in "$count" >"$work/times.jsonl" || bench_fail "the reference client failed"
python3 - "$work/times.jsonl" "$count" <<'PY'
import json, math, sys
rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
if len(rows) != int(sys.argv[2]):
    sys.exit(f"sign-in: not measured: the reference made {len(rows)} of {sys.argv[2]} sign-ins")
def pct(values, p):
    values = sorted(values)
    return values[min(len(values), max(1, math.ceil(p / 100 * len(values)))) - 1]
total = [r["login_ms"] + r["bind_ms"] for r in rows]
print(f"reference client, POST login then PUT users/<id>, over {len(rows)} sign-ins: p50 {pct(total, 50):.3f} ms, p99 {pct(total, 99):.3f} ms"
      f" (login alone p50 {pct([r['login_ms'] for r in rows], 50):.3f} ms, binding alone p50 {pct([r['bind_ms'] for r in rows], 50):.3f} ms)")
PY
"$build/bench/sign_in" --config "$config" "$count" || bench_fail "the app's run failed"
