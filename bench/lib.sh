# What the benchmark scripts share (sourced, not run): the folders and the configuration as
# the scripts read them, the servers of the benchmarks' run folder, and the rule that a
# figure that could not be measured fails the run.
#
#   root, build   the repo and the build folder ($BUILD_DIR, else build/)
#   config        the configuration ($VARNELLE_CONFIG, else config/varnelle.json), checked
#   run           the servers' run folder: $VARNELLE_RUN_DIR, else $RUN_DIR, else
#                 $BUILD_DIR/test-run (the tests' and benchmarks' own: never the app's data)
#   bench         the benchmark's name, for its messages
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"
bench="$(basename "$0" .sh)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
build="$BUILD_DIR"
check_config "$bench"
config="$(config_file)"
run="${VARNELLE_RUN_DIR:-$(test_run_dir)}"
mkdir -p "$run"
run="$(cd "$run" && pwd)"
export VARNELLE_RUN_DIR="$run"
# Benchmarks sign up and in far beyond the configuration's rate limits: every server they
# start (the tests' servers, a second backend process) runs with the tests' own.
export VARNELLE_RATE_LIMITS="${VARNELLE_RATE_LIMITS:-$root/tests/backend/rate-limits.json}"

# bench_fail WHY: the figure could not be measured: says so and fails the run.
bench_fail() {
  echo "$bench: not measured: $*" >&2
  exit 1
}

# bench_servers_up: makes sure the servers of $run answer: uses them when they run there,
# else starts the tests' servers there (a fresh database, the test-only cloud code) and
# stops them when the script ends. A run folder whose servers are down while another run
# holds the ports fails, naming that run: a benchmark never writes into the app's data.
bench_servers_started=""
bench_servers_up() {
  local url pid
  url=$(config_get backend.serverURL)
  pid=$(cat "$run/parse-server.pid" 2>/dev/null || true)
  if [ -f "$run/backend.json" ] && [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null &&
    [ "$(curl -s --max-time 5 "${url}health" || true)" = '{"status":"ok"}' ]; then
    return 0
  fi
  RUN_DIR="$run" bash "$root/scripts/servers" test-start >/dev/null || bench_fail "the servers did not start"
  bench_servers_started=1
}

# bench_cleanup: run at exit; removes $work and stops what bench_servers_up started.
bench_cleanup() {
  [ -n "${work:-}" ] && rm -rf "$work"
  if [ -n "$bench_servers_started" ]; then RUN_DIR="$run" bash "$root/scripts/servers" test-stop >/dev/null || true; fi
}
