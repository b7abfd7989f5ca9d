#!/usr/bin/env bash
# The ranking's two queries as the app sends them, at 1,000, 10,000 and 100,000 ranked
# players: a page (limit 10, order -Vocabulary, include user, at skip 0 and at the middle)
# and the user's own record (where user = a pointer), each through the backend's REST API,
# p50 and p99 of 200 requests; beside them the same SQL in one psql session in the same run.
# The records are written straight into PostgreSQL, named "bench…", and removed at the end.
#
#   bench/ranking-queries.sh       needs the backend running (scripts/servers start)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
config="${VARNELLE_CONFIG:-$root/config/varnelle.json}"
run="${VARNELLE_RUN_DIR:-$build/run}"
reps="${REPS:-200}"
pg_bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"

read -r url app_id rest_key pg_port < <(python3 - "$config" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))
print(c["backend"]["serverURL"], c["backend"]["applicationId"], c["backend"]["restApiKey"], c["postgres"]["port"])
PY
)
export PGPASSWORD="$(cat "$run/postgres.password")"
psql() { "$pg_bin/psql" -h 127.0.0.1 -p "$pg_port" -U varnelle varnelle -q -X "$@"; }
master_key="$(cat "$run/master.key")"

work="$(mktemp -d)"
unseed() { psql -c "DELETE FROM \"UserRank\" WHERE \"objectId\" LIKE 'bench%'" >/dev/null || true; }
trap 'unseed; rm -rf "$work"' EXIT
unseed

seeded=0
for size in 1000 10000 100000; do
  psql -c "INSERT INTO \"UserRank\" (\"objectId\", \"createdAt\", \"updatedAt\", \"user\", \"Vocabulary\")
           SELECT 'bench' || i, now(), now(), 'benchuser' || i, (i * 7919) % 100003
           FROM generate_series($((seeded + 1)), $size) AS i" >/dev/null
  psql -c 'ANALYZE "UserRank"' >/dev/null
  seeded=$size
  own="benchuser$((size / 2))"
  middle=$((size / 2))
  # The SQL the adapter runs for each, timed in one session.
  psql >"$work/sql.txt" 2>&1 <<SQL
\timing on
$(for i in $(seq 1 50); do
    echo "SELECT * FROM \"UserRank\" ORDER BY \"Vocabulary\" DESC LIMIT 10;"
    echo "SELECT * FROM \"UserRank\" ORDER BY \"Vocabulary\" DESC LIMIT 10 OFFSET $middle;"
    echo "SELECT * FROM \"UserRank\" WHERE \"user\" = '$own';"
  done)
SQL
  python3 - "$url" "$app_id" "$rest_key" "$master_key" "$size" "$own" "$middle" "$reps" "$work/sql.txt" <<'PY'
import json, re, statistics, sys, time, urllib.parse, urllib.request
url, app_id, key, master, size, own, middle, reps, sql_file = sys.argv[1:10]
size, middle, reps = int(size), int(middle), int(reps)
headers = {"X-Parse-Application-Id": app_id, "X-Parse-REST-API-Key": key}
def get(query):
    q = urllib.parse.urlencode({k: v if isinstance(v, str) else json.dumps(v, separators=(",", ":")) for k, v in query.items()})
    req = urllib.request.Request(f"{url}classes/UserRank?{q}", headers=headers)
    t = time.perf_counter()
    with urllib.request.urlopen(req) as r:
        body = json.load(r)
    return (time.perf_counter() - t) * 1000, body
def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]
queries = {
    "page (skip 0)": {"limit": 10, "skip": 0, "order": "-Vocabulary", "include": "user"},
    f"page (skip {middle})": {"limit": 10, "skip": middle, "order": "-Vocabulary", "include": "user"},
    "own record": {"where": {"user": {"__type": "Pointer", "className": "_User", "objectId": own}}},
}
times = [float(m) for m in re.findall(r"Time: ([0-9.]+) ms", open(sql_file).read())]
sql_by_kind = [times[0::3], times[1::3], times[2::3]]
for (name, query), sql_times in zip(queries.items(), sql_by_kind):
    get(query)  # warm
    rest = []
    for _ in range(reps):
        ms, body = get(query)
        rest.append(ms)
    found = len(body.get("results", []))
    print(f"{size:>7} players  {name:<20} REST p50 {pct(rest, 50):7.2f} ms  p99 {pct(rest, 99):7.2f} ms   "
          f"psql p50 {pct(sql_times, 50):7.2f} ms  p99 {pct(sql_times, 99):7.2f} ms   ({found} rows)")
PY
done
