#!/usr/bin/env bash
# Cold start to the end of the first paint, offscreen: the app (its home screen) against a
# minimal Qt program that draws the same frame, RUNS interleaved runs each (default 15),
# with the peak resident memory of the same runs and the start-up profile. The timing and
# the marks are in bench/cold_start.cpp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake --build "$build" --target cold_start >/dev/null
"$build/bench/cold_start" --runs "${RUNS:-15}" "$@"
