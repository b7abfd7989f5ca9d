#!/usr/bin/env bash
# The sign-in road side by side in one run: curl making the road's two backend requests in
# sequence (POST login, then PUT users/<id> with the device binding, the session token of the
# first in the second), then the app from the release of a tap on "Sign In" to the first
# frame of the signed-in home screen (bench/sign_in.cpp); COUNT sign-ins each, p50 and p99
# in milliseconds. curl's figure is the two requests' own time (its time_total), without
# the start of the curl processes.
#
#   bench/sign-in.sh [COUNT]    starts the servers in build/run when the backend is not running
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
config="${VARNELLE_CONFIG:-$root/config/varnelle.json}"
count="${1:-50}"

read -r url app_id rest_key < <(python3 - "$config" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["backend"]
print(b["serverURL"], b["applicationId"], b["restApiKey"])
PY
)

started=""
# The benchmark signs in far more often than the configuration's rate limits let one address.
export VARNELLE_RATE_LIMITS="${VARNELLE_RATE_LIMITS:-$root/tests/backend/rate-limits.json}"
if [ "$(curl -s --max-time 2 "${url}health" || true)" != '{"status":"ok"}' ]; then
  bash "$root/scripts/servers" start >/dev/null
  started=1
fi
work="$(mktemp -d)"
cleanup() {
  rm -rf "$work"
  if [ -n "$started" ]; then bash "$root/scripts/servers" stop >/dev/null || true; fi
}
trap cleanup EXIT

cmake --build "$build" --target sign_in >/dev/null

headers=(-H "X-Parse-Application-Id: $app_id" -H "X-Parse-REST-API-Key: $rest_key" -H "Content-Type: application/json")
user="benchcurl$RANDOM$RANDOM"
password="bench-pass"
read -r first_token user_id < <(curl -s -X POST "${url}users" "${headers[@]}" \
  -d "{\"username\":\"$user\",\"password\":\"$password\"}" |
  python3 -c 'import json,sys; r = json.load(sys.stdin); print(r["sessionToken"], r["objectId"])')
device_token="$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')"

: >"$work/times"
for _ in $(seq "$count"); do
  # As in the app's run: each login a first one on this device.
  curl -s -o /dev/null -X PUT "${url}users/$user_id" "${headers[@]}" -H "X-Parse-Session-Token: $first_token" \
    -d '{"userDevice":null,"deviceToken":null}'
  login="$(curl -s -X POST "${url}login" "${headers[@]}" -d "{\"username\":\"$user\",\"password\":\"$password\"}" \
    -w '\n%{time_total}')"
  login_time="${login##*$'\n'}"
  token="$(printf '%s' "${login%$'\n'*}" | sed -n 's/.*"sessionToken":"\([^"]*\)".*/\1/p')"
  [ -n "$token" ] || { echo "curl: the login gave no session token" >&2; exit 1; }
  bind_time="$(curl -s -o /dev/null -X PUT "${url}users/$user_id" "${headers[@]}" -H "X-Parse-Session-Token: $token" \
    -d "{\"userDevice\":\"android\",\"deviceToken\":\"$device_token\"}" -w '%{time_total}')"
  echo "$login_time $bind_time" >>"$work/times"
done
curl -s -o /dev/null -X DELETE "${url}users/$user_id" "${headers[@]}" -H "X-Parse-Session-Token: $first_token" || true

python3 - "$work/times" "$count" <<'PY'
import math, sys
rows = [tuple(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
def pct(values, p):
    values = sorted(values)
    return values[min(len(values), max(1, math.ceil(p / 100 * len(values)))) - 1] * 1000
total = [a + b for a, b in rows]
print(f"curl, POST login then PUT users/<id>, over {sys.argv[2]} sign-ins: p50 {pct(total, 50):.3f} ms, p99 {pct(total, 99):.3f} ms"
      f" (login alone p50 {pct([a for a, _ in rows], 50):.3f} ms, binding alone p50 {pct([b for _, b in rows], 50):.3f} ms)")
PY
"$build/bench/sign_in" --config "$config" "$count"
