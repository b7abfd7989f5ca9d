#!/usr/bin/env bash
# From one player's setMyScore to the other app's rebuilt result screen (the "MatchCompleted"
# road through the push relay): p50 and p99 over 100 matches.
#
#   bench/result-push.sh [COUNT]     starts the tests' servers in the benchmarks' run folder
#                                    when they are not running there
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$root/bench/backend-up.sh"
cmake --build "$build" --target result_push content >/dev/null
"$build/bench/result_push" --config "$config" "${1:-100}" || bench_fail "the road did not complete"
