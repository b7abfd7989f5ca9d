# Shared by scripts/backend-start and scripts/backend-stop (sourced, not run).
#
# Run folder layout (RUN_DIR):
#   master.key          master key of the running backend (mode 600; removed at stop)
#   postgres.password   database password of the running backend (mode 600; removed at stop)
#   backend.json        serverURL, ports, key file path, extra cloud file (no secrets)
#   parse-server.pid    pid of the Parse Server process
#   backend-second.json, parse-server-2.pid, parse-server-2.log
#                       the second Parse Server process on the same database
#                       (scripts/backend-second-start), when one runs
#   postgres.dir        the folder of the PostgreSQL cluster that runs (its data in data/)
#   postgres/           the kept cluster (VARNELLE_DATABASE=kept, the default): data/ and
#                       its password, reused by the next start, never removed by a stop
#   parse-server.log, postgres.log, npm-ci.log, parse-logs/, files/ (uploads)

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BACKEND_DIR="$REPO_ROOT/backend"
SERVER_JS="$BACKEND_DIR/server.js"

pg_bin_dir() {
  if [ -n "${VARNELLE_PG_BIN:-}" ]; then echo "$VARNELLE_PG_BIN"; return; fi
  if [ -x /usr/lib/postgresql/15/bin/initdb ]; then echo /usr/lib/postgresql/15/bin; return; fi
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] && echo "$d"
}

# as_pg_owner CMD...: runs CMD as the owner of the cluster. PostgreSQL refuses
# to run as root, so root hands its clusters to the postgres user.
as_pg_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# pid_is_our_server PID: true when PID is a live Parse Server process of this repo.
pid_is_our_server() {
  local pid=$1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF "$SERVER_JS"
}

# stop_backend RUN_DIR: stops what a start in RUN_DIR left running; idempotent.
# stop_server_pid PID_FILE: stops the Parse Server process named in PID_FILE; idempotent.
stop_server_pid() {
  local pid_file=$1 pid i
  [ -f "$pid_file" ] || return 0
  pid=$(cat "$pid_file" 2>/dev/null || true)
  if pid_is_our_server "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      pid_is_our_server "$pid" || break
      sleep 0.1
    done
    if pid_is_our_server "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$pid_file"
}

# wait_for_health SERVER_URL PID LOG TIMEOUT: waits until the Parse Server process PID
# answers SERVER_URL/health; on its exit or after TIMEOUT seconds prints the end of
# LOG and fails.
wait_for_health() {
  local url=$1 pid=$2 log=$3 timeout=$4 deadline
  deadline=$(($(date +%s) + timeout))
  until [ "$(curl -s --max-time 2 "${url}health" 2>/dev/null)" = '{"status":"ok"}' ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "Parse Server exited during start; last lines of $log:" >&2
      tail -n 20 "$log" >&2
      return 1
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      tail -n 20 "$log" >&2
      echo "Parse Server did not answer ${url}health within $timeout s" >&2
      return 1
    fi
    sleep 0.2
  done
}

# kept_cluster_dir RUN_DIR: the folder of RUN_DIR's kept PostgreSQL cluster: RUN_DIR/postgres,
# or, when the cluster's owner (the postgres user, for root) cannot reach the run folder
# (a home folder closed to others), a folder of its own under /var/tmp named after RUN_DIR.
kept_cluster_dir() {
  local run_dir=$1
  if [ "$(id -u)" -ne 0 ] || runuser -u postgres -- test -x "$run_dir" 2>/dev/null; then
    echo "$run_dir/postgres"
  else
    echo "/var/tmp/varnelle-pg-kept-$(echo -n "$run_dir" | sha256sum | cut -c1-16)"
  fi
}

# fresh_cluster_dir DIR: true when DIR is a throw-away cluster folder that backend-start made.
fresh_cluster_dir() { [[ "$1" =~ ^/tmp/varnelle-pg\.[A-Za-z0-9]+$ ]]; }

# live_postmaster PG_DIR: the pid of the live PostgreSQL server of the cluster in PG_DIR; fails
# when none runs.
live_postmaster() {
  local pid
  pid=$(head -n 1 "$1/data/postmaster.pid" 2>/dev/null || true)
  [[ "$pid" =~ ^[0-9]+$ ]] && [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$1/data" &&
    echo "$pid"
}

# refuse_live_backend TOOL RUN_DIR: fails, naming it, when a Parse Server process or the
# database of RUN_DIR is live: another run started them and has not stopped them.
refuse_live_backend() {
  local tool=$1 run_dir=$2 pid_file pid pg_dir
  for pid_file in "$run_dir/parse-server.pid" "$run_dir/parse-server-2.pid"; do
    pid=$(cat "$pid_file" 2>/dev/null || true)
    if pid_is_our_server "$pid"; then
      refuse_live_service "$tool" "$run_dir" "$pid" backend
      return 1
    fi
  done
  pg_dir=$(cat "$run_dir/postgres.dir" 2>/dev/null || true)
  if [ -n "$pg_dir" ] && pid=$(live_postmaster "$pg_dir"); then
    refuse_live_service "$tool" "$run_dir" "$pid" "database (PostgreSQL)"
    return 1
  fi
}

stop_backend() {
  local run_dir=$1 pid pg_dir pg_bin
  stop_server_pid "$run_dir/parse-server-2.pid"
  rm -f "$run_dir/backend-second.json"
  stop_server_pid "$run_dir/parse-server.pid"

  if [ -f "$run_dir/postgres.dir" ]; then
    pg_dir=$(cat "$run_dir/postgres.dir" 2>/dev/null || true)
    # Only folders this script made are touched; the kept cluster is stopped, not removed.
    if { fresh_cluster_dir "$pg_dir" || [ "$pg_dir" = "$(kept_cluster_dir "$run_dir")" ]; } && [ -d "$pg_dir" ]; then
      if live_postmaster "$pg_dir" >/dev/null; then
        pg_bin=$(pg_bin_dir)
        if ! (cd "$pg_dir" && as_pg_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w -t 30 stop >/dev/null 2>&1); then
          pid=$(live_postmaster "$pg_dir" || true)
          [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
        fi
      fi
      [ -f "$pg_dir/postgres.log" ] && cp "$pg_dir/postgres.log" "$run_dir/postgres.log" 2>/dev/null || true
      if fresh_cluster_dir "$pg_dir"; then rm -rf "$pg_dir"; fi
    fi
    rm -f "$run_dir/postgres.dir"
  fi

  rm -f "$run_dir/master.key" "$run_dir/postgres.password" "$run_dir/backend.json"
}
