#!/usr/bin/env bash
# Runs one of the backend's Node benchmarks against the servers of the benchmarks' run
# folder ($VARNELLE_RUN_DIR, else $RUN_DIR, else $BUILD_DIR/test-run):
#
#   bench/with-backend.sh pairing.js [ROUNDS] [PLAYERS]      random pairing under load
#   bench/with-backend.sh pairing-scale.js [ROUNDS] [SIZES...]  join replies of 40, 200, 400 searchers at once
#   bench/with-backend.sh ranking-scale.js [SIZES...]        the ranking at 1k/10k/100k players
#
# Starts the tests' servers there, and the backend's second process (backend.secondPort,
# else backend.port + 1), when they are not running, and stops what it started. A
# benchmark that fails fails the run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$root/scripts/backend-lib.sh"
source "$root/bench/backend-up.sh"
second=""
cleanup() {
  if [ -n "$second" ] && [ -z "$bench_servers_started" ]; then
    stop_server_pid "$run/parse-server-2.pid"
    rm -f "$run/backend-second.json"
  fi
  bench_cleanup
}
trap cleanup EXIT
if [ ! -f "$run/backend-second.json" ]; then
  bash "$root/scripts/backend-second-start" "$run" >/dev/null || bench_fail "the second backend process did not start"
  second=1
fi
script="$1"
shift
node "$root/bench/$script" "$@" || bench_fail "bench/$script failed"
