#!/usr/bin/env bash
# The first Urdu text in the body font, with the app's Arabic-script font and with the
# system's fallback, RUNS interleaved runs each (default 3), offscreen, each run beside the
# machine's load (bench/urdu_text.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake --build "$build" --target urdu_text >/dev/null
export QT_QPA_PLATFORM=offscreen
for run in $(seq "${RUNS:-3}"); do
  echo "run $run, load: $(uptime | sed 's/.*load average: //')"
  for fallback in app system; do "$build/bench/urdu_text" --fallback "$fallback" 2>/dev/null; done
done
