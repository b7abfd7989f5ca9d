#!/usr/bin/env bash
# Resident memory at the first home screen and after ROUNDS (default 60) rounds, each a deck
# walked card by card and a quiz answered question by question over the ten chapters of
# lesson 1 in turn, each back on the home screen, in megabytes of 10^6 bytes; the ratio of
# the last to the first and the spread of the last 20 rounds (bench/memory_rounds.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake --build "$build" --target memory_rounds content >/dev/null
"$build/bench/memory_rounds" --rounds "${ROUNDS:-60}" "$@"
