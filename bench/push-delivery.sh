#!/usr/bin/env bash
# Push delivery side by side in one run: the relay's own WebSocket round trip as a Node
# client measures it (POST /push to arrival), then the whole road the app sees (cloud
# code -> Parse Server's push adapter -> relay -> the push stand-in's "remote" event);
# 200 notifications each, p50 and p99 in milliseconds.
#
#   bench/push-delivery.sh     starts the servers in build/run when the backend is not running
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
config="${VARNELLE_CONFIG:-$root/config/varnelle.json}"
count=200
url=$(node -e 'console.log(require(process.argv[1]).backend.serverURL)' "$config")

started=""
if [ "$(curl -s --max-time 2 "${url}health" || true)" != '{"status":"ok"}' ]; then
  # The app's side sends through the test-only cloud function testPush.
  VARNELLE_EXTRA_CLOUD="$root/tests/backend/echo-cloud.js" bash "$root/scripts/servers" start >/dev/null
  started=1
fi
cleanup() { if [ -n "$started" ]; then bash "$root/scripts/servers" stop >/dev/null || true; fi; }
trap cleanup EXIT

cmake --build "$build" --target push_delivery >/dev/null
RUN_DIR="${RUN_DIR:-$build/run}" node "$root/bench/push-relay-roundtrip.js" "$count"
RUN_DIR="${RUN_DIR:-$build/run}" "$build/bench/push_delivery" --config "$config" "$count"
