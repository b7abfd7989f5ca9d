#!/usr/bin/env bash
# 500 received challenges paged ten at a time (numberOfRecords 10, 20 … 510, the last page
# empty), each page asked when the one before has come: through the app (its challenge list
# and pager, build/bench/list_paging), then with one curl process asking the same cloud
# function for the same pages one after another on one kept connection. Wall time of both,
# per page, and whether each saw all 500 once.
#
#   bench/list-paging.sh        starts the tests' servers in the benchmarks' run folder when
#                               they are not running there
set -euo pipefail
source "$(dirname "$0")/lib.sh"
challenges=500
challengers=50

read -r url app_id rest_key <<<"$(config_get backend.serverURL backend.applicationId backend.restApiKey | tr '\n' ' ')"
[ -n "$rest_key" ] || bench_fail "the configuration lacks backend.serverURL, backend.applicationId, backend.restApiKey"
source "$root/bench/backend-up.sh"
master="$(cat "$run/master.key")"
cmake --build "$build" --target list_paging >/dev/null

# The user, its challengers and the challenges, made as the master.
python3 - "$url" "$app_id" "$rest_key" "$master" "$challenges" "$challengers" >"$work/seed.json" <<'PY'
import json, sys, random, string, urllib.request
url, app_id, key, master, n, m = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6])
def call(method, path, body=None, token=None, as_master=False):
    headers = {"X-Parse-Application-Id": app_id, "X-Parse-REST-API-Key": key, "Content-Type": "application/json"}
    if as_master: headers["X-Parse-Master-Key"] = master
    if token: headers["X-Parse-Session-Token"] = token
    req = urllib.request.Request(url + path, data=json.dumps(body).encode() if body is not None else None,
                                 headers=headers, method=method)
    return json.load(urllib.request.urlopen(req))
tag = "".join(random.choice(string.ascii_lowercase) for _ in range(6))
def user(i):
    return call("POST", "users", {"username": f"lp{tag}{i}", "password": "bench-pass", "name": f"P{i} {tag}"})
me = user("me")
others = [user(i) for i in range(m)]
pointer = lambda u: {"__type": "Pointer", "className": "_User", "objectId": u["objectId"]}
ids = []
for start in range(0, n, 50):
    requests = []
    for i in range(start, min(n, start + 50)):
        other = others[i % m]
        acl = {me["objectId"]: {"read": True, "write": True}, other["objectId"]: {"read": True, "write": True}}
        requests.append({"method": "POST", "path": "/parse/classes/Match", "body": {
            "player1": pointer(other), "player2": pointer(me), "categoryName": "Vocabulary", "matchType": "challenge",
            "matchChapterNo": 1, "matchData": list(range(1, 11)), "isWaiting": True, "isCurrent": "true",
            "isRejected": False, "matchMessage": {"challenge": ""}, "joinCount": 0, "finishCount": 0, "ACL": acl}})
    for r in call("POST", "batch", {"requests": requests}, as_master=True):
        ids.append(r["success"]["objectId"])
print(json.dumps({"token": me["sessionToken"], "user": me["objectId"], "others": [o["objectId"] for o in others],
                  "matches": ids}))
PY
token=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["token"])' "$work/seed.json")
user=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["user"])' "$work/seed.json")

# The app.
LIST_BENCH_TOKEN="$token" LIST_BENCH_USER="$user" "$build/bench/list_paging" --config "$config" >"$work/app.json" 2>/dev/null

# curl: the same pages in order, one process, one connection.
pages=$((challenges / 10 + 1))
for ((p = 1; p <= pages; p++)); do
  [ "$p" -gt 1 ] && echo "next"
  echo "url = \"${url}functions/getChallengeReceived\""
  echo 'request = "POST"'
  echo "data = \"{\\\"numberOfRecords\\\":$((p * 10))}\""
  echo "header = \"X-Parse-Application-Id: $app_id\""
  echo "header = \"X-Parse-REST-API-Key: $rest_key\""
  echo "header = \"X-Parse-Session-Token: $token\""
  echo 'header = "Content-Type: application/json"'
  echo "output = \"$work/page$p.json\""
  echo 'silent'
done >"$work/pages.curl"
start=$(date +%s.%N)
curl -s --no-progress-meter -K "$work/pages.curl"
end=$(date +%s.%N)

python3 - "$work" "$pages" "$start" "$end" "$challenges" <<'PY'
import json, sys
work, pages, start, end, n = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
app = json.load(open(f"{work}/app.json"))
ids = []
for p in range(1, pages + 1):
    ids += [r["objectId"] for r in json.load(open(f"{work}/page{p}.json"))["result"]]
curl_ms = (end - start) * 1000
print(f"{n} received challenges, ten a page ({pages} pages, the last one empty), one page at a time")
print(f"{'':22}{'total ms':>10}{'ms/page':>10}{'pages':>7}{'records':>9}{'distinct':>10}")
print(f"{'app (list and pager)':22}{app['ms']:10.0f}{app['ms'] / app['pages']:10.1f}{app['pages']:7d}{app['records']:9d}{app['unique']:10d}")
print(f"{'curl, same pages':22}{curl_ms:10.0f}{curl_ms / pages:10.1f}{pages:7d}{len(ids):9d}{len(set(ids)):10d}")
print(f"{'ratio app/curl':22}{app['ms'] / curl_ms:10.2f}")
PY

# The bench's users and matches go again.
python3 - "$url" "$app_id" "$rest_key" "$master" "$work/seed.json" <<'PY'
import json, sys, urllib.request
url, app_id, key, master, seed = sys.argv[1:6]
s = json.load(open(seed))
headers = {"X-Parse-Application-Id": app_id, "X-Parse-REST-API-Key": key, "X-Parse-Master-Key": master,
           "Content-Type": "application/json"}
paths = [f"/parse/classes/Match/{i}" for i in s["matches"]] + [f"/parse/users/{u}" for u in s["others"] + [s["user"]]]
for start in range(0, len(paths), 50):
    body = {"requests": [{"method": "DELETE", "path": p} for p in paths[start:start + 50]]}
    urllib.request.urlopen(urllib.request.Request(url + "batch", data=json.dumps(body).encode(), headers=headers,
                                                  method="POST")).read()
PY
