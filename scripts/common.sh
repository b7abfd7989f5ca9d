# What every script of the local servers shares (sourced, not run): the folders, the
# configuration and the check that no other run holds the run folder or a port.
#
# Folders:
#   BUILD_DIR   the build folder (default build/ in the repo)
#   RUN_DIR     the run folder: the servers' pid files, logs, keys and the kept database.
#               scripts/run and `scripts/servers start` use $BUILD_DIR/run; scripts/test,
#               `scripts/servers test-start` and the benchmarks use $BUILD_DIR/test-run, so
#               that a test never meets the data of the app a user runs.

REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# A relative VARNELLE_CONFIG names a file from the folder the user is in, also after a
# script moves to the repo (and a message about it says where it was looked for).
if [ -n "${VARNELLE_CONFIG:-}" ] && [[ "$VARNELLE_CONFIG" != /* ]]; then
  export VARNELLE_CONFIG="$PWD/$VARNELLE_CONFIG"
fi

# BUILD_DIR and RUN_DIR given as relative paths name folders from there too.
if [ -n "${BUILD_DIR:-}" ] && [[ "$BUILD_DIR" != /* ]]; then export BUILD_DIR="$PWD/$BUILD_DIR"; fi
if [ -n "${RUN_DIR:-}" ] && [[ "$RUN_DIR" != /* ]]; then export RUN_DIR="$PWD/$RUN_DIR"; fi

build_dir() { echo "${BUILD_DIR:-$REPO_ROOT/build}"; }

# default_run_dir [RUN_DIR]: the run folder named by the argument, else $RUN_DIR, else
# $BUILD_DIR/run.
default_run_dir() { echo "${1:-${RUN_DIR:-$(build_dir)/run}}"; }

# resolve_run_dir [RUN_DIR]: the absolute run folder (created), as default_run_dir finds it.
resolve_run_dir() {
  local dir
  dir=$(default_run_dir "${1:-}")
  mkdir -p "$dir"
  (cd "$dir" && pwd)
}

# test_run_dir: the run folder of the tests' and the benchmarks' servers: $RUN_DIR, else
# $BUILD_DIR/test-run.
test_run_dir() { echo "${RUN_DIR:-$(build_dir)/test-run}"; }

# config_file: the configuration file, $VARNELLE_CONFIG or config/varnelle.json.
config_file() { echo "${VARNELLE_CONFIG:-$REPO_ROOT/config/varnelle.json}"; }

# check_config NAME: fails with one line (NAME: what is wrong, naming the file) when the
# configuration is missing, not JSON, or has an address and a port that disagree.
check_config() {
  local why
  why=$(node "$REPO_ROOT/scripts/config.js" --file "$(config_file)" 2>&1) || {
    echo "$1: ${why:-cannot read the configuration $(config_file)}" >&2
    exit 2
  }
}

# config_get PATH...: the values at the dotted paths of the configuration, one a line.
config_get() { node "$REPO_ROOT/scripts/config.js" --file "$(config_file)" "$@"; }

# config_value CONFIG EXPR: the JavaScript expression EXPR of the configuration c (read
# from the file CONFIG, addresses settled as scripts/config.js does) and of the
# environment env; fails when it is undefined.
config_value() {
  node -e '
    const c = require(process.argv[1]).load(process.argv[2]);
    const v = new Function("c", "env", `return (${process.argv[3]});`)(c, process.env);
    if (v === undefined || v === null || v === "") process.exit(1);
    console.log(v);
  ' "$REPO_ROOT/scripts/config.js" "$1" "$2" 2>/dev/null
}

# port_busy PORT: true when something listens on 127.0.0.1:PORT.
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# run_of_pid PID: the run folder a server process of these scripts belongs to (its
# VARNELLE_RUN_DIR, or the folder of a PostgreSQL cluster's data); empty when unknown.
run_of_pid() {
  local pid=$1 dir cmd
  dir=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | sed -n 's/^VARNELLE_RUN_DIR=//p' | head -n 1)
  if [ -z "$dir" ]; then
    cmd=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")
    dir=$(sed -n 's/.* -D \([^ ]*\)\/postgres\/data.*/\1/p' <<<"$cmd")
  fi
  echo "$dir"
}

# port_holder PORT: who listens on 127.0.0.1:PORT, as one phrase ("node
# /x/backend/server.js, pid 12, of the run in /x/build/run"); "another program" when the
# process cannot be seen.
port_holder() {
  local port=$1 pid cmd run
  pid=$(ss -Hltnp "sport = :$port" 2>/dev/null | grep -o 'pid=[0-9]*' | head -n 1 | cut -d= -f2)
  if [ -z "$pid" ] || [ ! -r "/proc/$pid/cmdline" ]; then
    echo "another program"
    return
  fi
  cmd=$(tr '\0' ' ' <"/proc/$pid/cmdline" | cut -c1-120)
  cmd=${cmd% }
  run=$(run_of_pid "$pid")
  if [ -n "$run" ]; then
    echo "$cmd (pid $pid) of the run in $run"
  else
    echo "$cmd (pid $pid)"
  fi
}

# other_ports_hint: how to give a run ports of its own.
other_ports_hint() {
  echo "to run beside it, give this run other ports: copy $(config_file), change its ports" \
    "(backend, postgres, contentServer, pushRelay, socialSandbox) and export VARNELLE_CONFIG=that copy"
}

# refuse_busy_port NAME PORT WHAT: fails (NAME: ...) when PORT, the configuration's WHAT,
# is already taken, naming what holds it. A run never takes over another run's servers.
refuse_busy_port() {
  local name=$1 port=$2 what=$3
  port_busy "$port" || return 0
  echo "$name: port $port ($what) is in use by $(port_holder "$port"); $(other_ports_hint)" >&2
  return 1
}

# refuse_live_service NAME RUN_DIR PID WHAT: fails (NAME: ...) when the live process PID of
# WHAT was started in RUN_DIR by a run that has not stopped it.
refuse_live_service() {
  local name=$1 run_dir=$2 pid=$3 what=$4
  echo "$name: the $what of another run is live in $run_dir (pid $pid); stop that run" \
    "(RUN_DIR=$run_dir bash scripts/servers stop), or give this run a run folder of its own (RUN_DIR)" \
    "and, to run both at once, other ports: $(other_ports_hint | sed 's/^to run beside it, give this run other ports: //')" >&2
  return 1
}
