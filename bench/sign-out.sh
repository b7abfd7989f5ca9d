#!/usr/bin/env bash
# The sign-out road side by side in one run: curl making the road's one backend request
# (POST functions/signOutUser with the session token and the installation id "", as an
# Android device sends it), then the app from the release of a tap on the profile's "Logout"
# to the first frame of the guest's screen (bench/sign_out.cpp); COUNT sign-outs each, p50
# and p99 in milliseconds. curl's figure is the request's own time (its time_total), without
# the start of the curl process. Each round's login is made before the clock starts, on both
# sides.
#
#   bench/sign-out.sh [COUNT]    starts the tests' servers in the benchmarks' run folder when they are down
set -euo pipefail
source "$(dirname "$0")/lib.sh"
count="${1:-50}"

read -r url app_id rest_key <<<"$(config_get backend.serverURL backend.applicationId backend.restApiKey | tr '\n' ' ')"
[ -n "$rest_key" ] || bench_fail "the configuration lacks backend.serverURL, backend.applicationId, backend.restApiKey"
source "$root/bench/backend-up.sh"
cmake --build "$build" --target sign_out >/dev/null

headers=(-H "X-Parse-Application-Id: $app_id" -H "X-Parse-REST-API-Key: $rest_key" -H "Content-Type: application/json")
user="benchcurl$RANDOM$RANDOM"
password="bench-pass"
read -r first_token user_id < <(curl -s -X POST "${url}users" "${headers[@]}" \
  -d "{\"username\":\"$user\",\"password\":\"$password\"}" |
  python3 -c 'import json,sys; r = json.load(sys.stdin); print(r["sessionToken"], r["objectId"])')

: >"$work/times"
for _ in $(seq "$count"); do
  token="$(curl -s -X POST "${url}login" "${headers[@]}" -d "{\"username\":\"$user\",\"password\":\"$password\"}" |
    sed -n 's/.*"sessionToken":"\([^"]*\)".*/\1/p')"
  [ -n "$token" ] || { echo "curl: the login gave no session token" >&2; exit 1; }
  reply="$(curl -s -X POST "${url}functions/signOutUser" "${headers[@]}" -H "X-Parse-Session-Token: $token" \
    -d '{"installationId":""}' -w '\n%{time_total}')"
  [ "${reply%$'\n'*}" = '{"result":true}' ] || { echo "curl: signOutUser answered ${reply%$'\n'*}" >&2; exit 1; }
  echo "${reply##*$'\n'}" >>"$work/times"
done
curl -s -o /dev/null -X DELETE "${url}users/$user_id" "${headers[@]}" -H "X-Parse-Session-Token: $first_token" || true

python3 - "$work/times" "$count" <<'PY'
import math, sys
times = sorted(float(line) for line in open(sys.argv[1]) if line.strip())
def pct(p):
    return times[min(len(times), max(1, math.ceil(p / 100 * len(times)))) - 1] * 1000
print(f"curl, POST functions/signOutUser, over {sys.argv[2]} sign-outs: p50 {pct(50):.3f} ms, p99 {pct(99):.3f} ms")
PY
"$build/bench/sign_out" --config "$config" "$count"
