#!/usr/bin/env bash
# The backend client against curl on the same 200 requests (a third each getMe, a class
# query and a cloud-function call), 20 in flight, against the local backend: requests per
# second of both and their ratio. curl is one process, --parallel --parallel-max 20, which
# keeps its connections open and reuses them (up to 20); the client keeps up to 20 per host
# on a plain http backend (the network layer's own HTTP/1.1) and six on https (Qt's).
#
#   bench/backend-vs-curl.sh         starts the tests' servers in the benchmarks' run folder when they are down
#   CLIENT=FILE bench/…              times that build of bench/backend_requests (one made from
#                                    another commit, say) in place of this build's
set -euo pipefail
source "$(dirname "$0")/lib.sh"
requests=200
in_flight=20

read -r url app_id rest_key version <<<"$(config_get backend.serverURL backend.applicationId backend.restApiKey app.appVersionNo | tr '\n' ' ')"
[ -n "$version" ] || bench_fail "the configuration lacks backend.serverURL, backend.applicationId, backend.restApiKey, app.appVersionNo"

source "$root/bench/backend-up.sh"

cmake --build "$build" --target backend_requests >/dev/null
client="${CLIENT:-$build/bench/backend_requests}"
[ -x "$client" ] || bench_fail "no client program at $client"

# Three rounds, interleaved: the client (a process of its own: its sign-up, then the 200
# requests timed, from cold connections) and curl (its sign-up, then the same mix in one
# curl, 20 transfers at a time, timed, from cold connections), each round in the other order
# than the last; the machine's load before each. A backend that has just started answers
# more slowly with every request for a while (its JIT, the database's caches): one pass of
# each side, untimed, comes first, so that the first side of the first round does not pay it.
# curl's own start and exit are not counted (run_curl), as the client's are not. Both sides
# start their timed requests 250 ms after their sign-up's reply, when the backend is done
# with it (hashing the password, saving the session): the client would otherwise start at
# once and curl only after the program that writes its requests.
rounds="${ROUNDS:-3}"
: >"$work/rounds"
run_client() {
  "$client" --benchmark_format=json >"$work/client.json" 2>/dev/null
  client_rps=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["items_per_second"])' "$work/client.json")
  client_cpu=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["cpu_time"])' "$work/client.json")
  client_connections=$(python3 -c 'import json,sys; print(int(json.load(open(sys.argv[1]))["benchmarks"][0].get("connections_per_host", 6)))' "$work/client.json")
}
run_curl() {
  user="benchcurl$RANDOM$RANDOM"
  read -r token user_id < <(curl -s -X POST "${url}users" -H "X-Parse-Application-Id: $app_id" \
    -H "X-Parse-REST-API-Key: $rest_key" -H "Content-Type: application/json" \
    -d "{\"username\":\"$user\",\"password\":\"bench-pass\"}" |
    python3 -c 'import json,sys; r = json.load(sys.stdin); print(r["sessionToken"], r["objectId"])')
  python3 - "$url" "$app_id" "$rest_key" "$token" "$user" "$version" "$requests" >"$work/requests.curl" <<'PY'
import json, sys, urllib.parse
url, app_id, key, token, user, version, n = sys.argv[1:8]
def q(s): return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'
headers = [f"X-Parse-Application-Id: {app_id}", f"X-Parse-REST-API-Key: {key}", f"X-Parse-Session-Token: {token}",
           "Content-Type: application/json"]
where = urllib.parse.quote(json.dumps({"username": user}, separators=(",", ":")), safe="")
counts = json.dumps({"results": True, "challengeRecevied": True, "theirTurn": True, "appVerisionNo": version}, separators=(",", ":"))
for i in range(int(n)):
    if i: print("next")
    kind = i % 3
    if kind == 0:
        print(f"url = {q(url + 'users/me')}")
    elif kind == 1:
        print(f"url = {q(url + 'classes/_User?where=' + where + '&limit=1')}")
    else:
        print(f"url = {q(url + 'functions/getNotificationCounts')}")
        print('request = "POST"')
        print(f"data = {q(counts)}")
    for h in headers: print(f"header = {q(h)}")
    print('silent')
    print('output = "/dev/null"')
    print('write-out = "%{http_code} %{num_connects}\\n"')
PY
  sleep 0.25 # as the client does: the backend is done with the sign-up
  start=$(date +%s.%N)
  curl -s --no-progress-meter --parallel --parallel-max "$in_flight" -K "$work/requests.curl" >"$work/codes"
  end=$(date +%s.%N)
  # The client's time starts with its first request, after its process has started; curl's
  # takes in its start and exit: that of a curl that fetches nothing (the median of three,
  # timed the same way) is taken off.
  startup=$(for _ in 1 2 3; do
    s=$(date +%s.%N)
    curl -s -o /dev/null file:///dev/null
    e=$(date +%s.%N)
    echo "$e - $s" | bc
  done | sort -n | sed -n 2p)
  start=$(echo "$start + $startup" | bc)
  ok=$(grep -c '^200 ' "$work/codes" || true)
  connections=$(awk '{ n += $2 } END { print n + 0 }' "$work/codes")
  curl -s -o /dev/null -X DELETE "${url}users/$user_id" -H "X-Parse-Application-Id: $app_id" -H "X-Parse-REST-API-Key: $rest_key" \
    -H "X-Parse-Session-Token: $token" || true
  if [ "$ok" -ne "$requests" ]; then
    echo "curl: only $ok of $requests requests succeeded" >&2
    exit 1
  fi
}
run_client
run_curl
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2)); then
    load_client=$(cut -d' ' -f1 /proc/loadavg)
    run_client
    load_curl=$(cut -d' ' -f1 /proc/loadavg)
    run_curl
  else
    load_curl=$(cut -d' ' -f1 /proc/loadavg)
    run_curl
    load_client=$(cut -d' ' -f1 /proc/loadavg)
    run_client
  fi
  echo "$client_rps $start $end $load_client $load_curl $connections $client_connections $client_cpu" >>"$work/rounds"
done

python3 - "$work/rounds" "$requests" "$in_flight" <<'PY'
import statistics, sys
n, flight = int(sys.argv[2]), sys.argv[3]
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
client = [float(r[0]) for r in rows]
curl = [n / (float(r[2]) - float(r[1])) for r in rows]
ratio = [a / b for a, b in zip(client, curl)]
print(f"{n} backend requests (getMe, a class query, a cloud function), {flight} in flight, from cold connections")
print(f"  connections per host: client at most {rows[-1][6]}, curl {rows[-1][5]} opened for the {n}")
cell = lambda v, f: f"{statistics.median(v):{f}} ({min(v):{f}}-{max(v):{f}})"
print(f"  {'':18}{'median (spread)':>24}   per round")
print(f"  {'backend client':18}{cell(client, '.1f'):>24}   " + " ".join(f"{v:.1f}" for v in client) + " requests/s")
print(f"  {'curl --parallel':18}{cell(curl, '.1f'):>24}   " + " ".join(f"{v:.1f}" for v in curl) + " requests/s")
print(f"  {'ratio':18}{cell(ratio, '.2f'):>24}   " + " ".join(f"{v:.2f}" for v in ratio) + "   (goal at least 1.0)")
cpu = [float(r[7]) for r in rows]
print(f"  {'client CPU':18}{cell(cpu, '.1f'):>24}   " + " ".join(f"{v:.1f}" for v in cpu) + " ms for the 200, all its threads")
print("  load before each run (client, curl; odd rounds client first, even rounds curl first): " + ", ".join(f"{r[3]} {r[4]}" for r in rows))
PY
