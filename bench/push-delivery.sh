#!/usr/bin/env bash
# Push delivery side by side in one run: the relay's own WebSocket round trip as a Node
# client measures it (POST /push to arrival), then the whole road the app sees (cloud
# code -> Parse Server's push adapter -> relay -> the push stand-in's "remote" event);
# 200 notifications each, p50 and p99 in milliseconds.
#
#   bench/push-delivery.sh     starts the tests' servers (with the test-only testPush) in
#                              the benchmarks' run folder when they are not running there
set -euo pipefail
source "$(dirname "$0")/lib.sh"
count=200
source "$root/bench/backend-up.sh"
cmake --build "$build" --target push_delivery >/dev/null
node "$root/bench/push-relay-roundtrip.js" "$count" || bench_fail "the relay's round trip"
"$build/bench/push_delivery" --config "$config" "$count" || bench_fail "the app's road"
