#!/usr/bin/env bash
# The sign-up road from "Sign Up" to the home screen (bench/signup_road.cpp: an Android
# simulator at 720 x 1280) against curl making the same backend requests in the same order:
# POST users, POST files/userPicture.png (the default avatar), then side by side the
# picture's PUT users/<id> and the device binding's PUT users/<id>. Medians of RUNS runs.
# The app's "saved" is the moment the login is kept (curl's end); "home" adds the slide to
# the home screen.
#
#   bench/signup-vs-curl.sh       starts the backend in build/run when it is not running
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
config="${VARNELLE_CONFIG:-$root/config/varnelle.json}"
runs="${RUNS:-7}"

read -r url app_id rest_key token < <(python3 - "$config" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))
b = c["backend"]
print(b["serverURL"], b["applicationId"], b["restApiKey"], c["push"]["simulatorDeviceToken"])
PY
)
source "$root/bench/backend-up.sh"
cmake --build "$build" --target signup_road content >/dev/null

VARNELLE_CONFIG="$config" "$build/bench/signup_road" "$runs" 2>/dev/null >"$work/app.jsonl"

avatar="$build/resources/assets/images/LoginScene/defaultAvatar.png.txt"
h=(-H "X-Parse-Application-Id: $app_id" -H "X-Parse-REST-API-Key: $rest_key")
for ((i = 0; i < runs; ++i)); do
  user="benchcurl$RANDOM$RANDOM"
  t0=$(date +%s%N)
  read -r session id < <(curl -s -X POST "${url}users" "${h[@]}" -H "Content-Type: application/json" \
    -d "{\"username\":\"$user\",\"name\":\"Bench User\",\"password\":\"bench-pass\",\"photoTag\":1,\"email\":\"$user@example.com\",\"settings\":{\"notifications\":true},\"userDevice\":\"android\",\"deviceToken\":\"$token\"}" |
    python3 -c 'import json,sys; r = json.load(sys.stdin); print(r["sessionToken"], r["objectId"])')
  read -r name file_url < <(curl -s -X POST "${url}files/userPicture.png" "${h[@]}" -H "Content-Type: image/png" \
    --data-binary "@$avatar" | python3 -c 'import json,sys; r = json.load(sys.stdin); print(r["name"], r["url"])')
  s=(-H "X-Parse-Session-Token: $session" -H "Content-Type: application/json")
  curl -s --no-progress-meter --parallel -X PUT "${h[@]}" "${s[@]}" \
    "${url}users/$id" -d "{\"photoTag\":1,\"image\":{\"__type\":\"Object\",\"userType\":\"Parse\",\"name\":\"$name\",\"url\":\"$file_url\"}}" -o /dev/null \
    "${url}users/$id" -d "{\"userDevice\":\"android\",\"deviceToken\":\"$token\"}" -o /dev/null
  t1=$(date +%s%N)
  echo "{\"curl_ms\": $(((t1 - t0) / 1000000))}" >>"$work/curl.jsonl"
done
python3 - "$work/app.jsonl" "$work/curl.jsonl" <<'PY'
import json, statistics, sys
app = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
curl = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
med = lambda rows, k: statistics.median(r[k] for r in rows)
print(f"sign-up road, median of {len(app)} (ms)")
print(f"  app, login saved       {med(app, 'saved_ms'):8.0f}")
print(f"  app, home screen shown {med(app, 'home_ms'):8.0f}")
print(f"  curl, same requests    {med(curl, 'curl_ms'):8.0f}")
PY
