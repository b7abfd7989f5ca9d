#!/usr/bin/env bash
# Resident memory at the first home screen and after ROUNDS (default 60) rounds of a deck
# and a quiz, each back on the home screen (bench/memory_rounds.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake --build "$build" --target memory_rounds content >/dev/null
"$build/bench/memory_rounds" --rounds "${ROUNDS:-60}" "$@"
