# Shared by scripts/content-server-start and scripts/content-server-stop (sourced, not run).

REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CONTENT_SERVER_JS="$REPO_ROOT/backend/content-server.js"

# default_run_dir [RUN_DIR]: the run folder named by the argument, else $RUN_DIR, else
# $BUILD_DIR/run, else build/run in the repo (as the backend scripts find it).
default_run_dir() { echo "${1:-${RUN_DIR:-${BUILD_DIR:-$REPO_ROOT/build}/run}}"; }

# stop_content_server RUN_DIR: stops the content server of RUN_DIR, if it runs; idempotent.
stop_content_server() {
  local run_dir=$1 pid i
  [ -f "$run_dir/content-server.pid" ] || return 0
  pid=$(cat "$run_dir/content-server.pid" 2>/dev/null || true)
  if is_content_server "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
      is_content_server "$pid" || break
      sleep 0.1
    done
    if is_content_server "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$run_dir/content-server.pid"
}

# is_content_server PID: true when PID is a live content server of this repo.
is_content_server() {
  [[ "$1" =~ ^[0-9]+$ ]] && [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline" | grep -qF "$CONTENT_SERVER_JS"
}
