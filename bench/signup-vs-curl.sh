#!/usr/bin/env bash
# The sign-up road from "Sign Up" to the home screen (bench/signup_road.cpp: an Android
# simulator at 720 x 1280) against a small client (bench/rest_road.py, one process, kept
# connections) making the same backend requests in the same order:
# POST users, POST files/userPicture.png (the default avatar), then side by side the
# picture's PUT users/<id> and the device binding's PUT users/<id>. Medians of RUNS runs.
# The app's "saved" is the moment the login is kept (the client's end); "home" adds the
# slide to the home screen.
#
#   bench/signup-vs-curl.sh       starts the tests' servers in the benchmarks' run folder
#                                 when they are not running there
set -euo pipefail
source "$(dirname "$0")/lib.sh"
runs="${RUNS:-7}"

read -r url app_id rest_key token <<<"$(config_get backend.serverURL backend.applicationId backend.restApiKey push.simulatorDeviceToken | tr '\n' ' ')"
[ -n "$token" ] || bench_fail "the configuration lacks backend.serverURL, backend.applicationId, backend.restApiKey, push.simulatorDeviceToken"
source "$root/bench/backend-up.sh"
cmake --build "$build" --target signup_road content >/dev/null

VARNELLE_CONFIG="$config" "$build/bench/signup_road" "$runs" 2>"$work/app.err" >"$work/app.jsonl" ||
  bench_fail "the app's road failed: $(tail -n 3 "$work/app.err")"

avatar="$build/resources/assets/images/LoginScene/defaultAvatar.png.txt"
VARNELLE_URL="$url" VARNELLE_APP_ID="$app_id" VARNELLE_REST_KEY="$rest_key" VARNELLE_DEVICE_TOKEN="$token" \
  VARNELLE_AVATAR="$avatar" python3 "$root/bench/rest_road.py" sign-up "$runs" >"$work/client.jsonl" ||
  bench_fail "the reference client failed"
python3 - "$work/app.jsonl" "$work/client.jsonl" "$runs" <<'PY'
import json, statistics, sys
app = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
client = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
if len(app) != int(sys.argv[3]) or len(client) != int(sys.argv[3]):
    sys.exit(f"signup-vs-curl: not measured: {len(app)} app runs and {len(client)} reference runs of {sys.argv[3]}")
med = lambda rows, k: statistics.median(r[k] for r in rows)
print(f"sign-up road, median of {len(app)} (ms)")
print(f"  app, login saved       {med(app, 'saved_ms'):8.0f}")
print(f"  app, home screen shown {med(app, 'home_ms'):8.0f}")
print(f"  reference client, same requests {med(client, 'client_ms'):8.0f}")
PY
