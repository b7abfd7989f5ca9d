#!/usr/bin/env bash
# The settings and profile screens at 720 x 1280 against the 16.7 ms frame of a 60 fps
# screen; medians of 15 runs. The profile's figure needs the backend: the tests' servers
# are started in the benchmarks' run folder when they are not running there. A figure that
# could not be measured fails the run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$root/bench/backend-up.sh"
cmake --build "$build" --target settings_profile content >/dev/null
"$build/bench/settings_profile" --config "$config" --benchmark_format=json >"$work/b.json" 2>"$work/err.txt" ||
  bench_fail "the benchmark program failed: $(tail -n 3 "$work/err.txt")"
python3 - "$work/b.json" <<'PY'
import json, sys
rows = {b["run_name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
budget = 1000 / 60
print("settings and profile at 720 x 1280, median of 15 runs, in ms, against a 60 fps frame")
print(f"{'':44}{'ms':>8}{'budget':>8}{'ratio':>8}")
for name, label in (("BM_SettingsFirstFrame", "settings: entry to its first frame"),
                    ("BM_SwitchFrame", "settings: one frame while a switch turns"),
                    ("BM_ProfileFirstFrame", "profile: last reply to its complete frame")):
    if name not in rows:
        sys.exit(f"settings-profile: not measured: {label}")
    t = rows[name]
    print(f"{label:44}{t:8.2f}{budget:8.2f}{t / budget:8.2f}")
PY
