# Shared by the scripts that start and stop the small Node services of the
# development backend (content server, push relay, social-network sandbox),
# sourced, not run. Each service NAME keeps RUN_DIR/NAME.pid and RUN_DIR/NAME.log.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# is_node_service PID JS: true when PID is a live node process running the script JS.
is_node_service() {
  [[ "$1" =~ ^[0-9]+$ ]] && [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline" | grep -qF "$2"
}

# stop_node_service RUN_DIR NAME JS: stops the service NAME of RUN_DIR, if it runs; idempotent.
stop_node_service() {
  local run_dir=$1 name=$2 js=$3 pid i
  [ -f "$run_dir/$name.pid" ] || return 0
  pid=$(cat "$run_dir/$name.pid" 2>/dev/null || true)
  if is_node_service "$pid" "$js"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
      is_node_service "$pid" "$js" || break
      sleep 0.1
    done
    if is_node_service "$pid" "$js"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$run_dir/$name.pid"
}

# refuse_live_node_service TOOL RUN_DIR NAME JS WHAT: fails when the service NAME of RUN_DIR
# is live (started by a run that has not stopped it), and forgets a pid file that names no
# live service (left by a run that crashed).
refuse_live_node_service() {
  local tool=$1 run_dir=$2 name=$3 js=$4 what=$5 pid
  [ -f "$run_dir/$name.pid" ] || return 0
  pid=$(cat "$run_dir/$name.pid" 2>/dev/null || true)
  if is_node_service "$pid" "$js"; then
    refuse_live_service "$tool" "$run_dir" "$pid" "$what"
    return 1
  fi
  rm -f "$run_dir/$name.pid"
}

# start_node_service RUN_DIR NAME JS PORT [ARG...]: starts `node JS ARG...` in its own
# session (the environment passes the service its settings), its pid in
# RUN_DIR/NAME.pid and its output in RUN_DIR/NAME.log, and waits until it
# answers HTTP on PORT (10 s at most). Fails, with the service stopped, otherwise.
start_node_service() {
  local run_dir=$1 name=$2 js=$3 port=$4 pid code i
  shift 4
  VARNELLE_RUN_DIR="$run_dir" setsid node "$js" "$@" >"$run_dir/$name.log" 2>&1 </dev/null 9>&- &
  pid=$!
  echo "$pid" >"$run_dir/$name.pid"
  for ((i = 0; i < 100; i++)); do
    # any HTTP answer will do
    code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 1 "http://127.0.0.1:$port/" 2>/dev/null || true)
    [ "$code" != "000" ] && [ -n "$code" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      cat "$run_dir/$name.log" >&2
      echo "$name: exited during start" >&2
      stop_node_service "$run_dir" "$name" "$js"
      return 1
    fi
    sleep 0.1
  done
  echo "$name: did not answer on port $port within 10 s" >&2
  stop_node_service "$run_dir" "$name" "$js"
  return 1
}
