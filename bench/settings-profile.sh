#!/usr/bin/env bash
# The settings and profile screens at 720 x 1280 against the 16.7 ms frame of a 60 fps
# screen; medians of 15 runs. The profile's figure needs the backend (scripts/servers start).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target settings_profile content >/dev/null
"$build/bench/settings_profile" --benchmark_format=json >"$work/b.json" 2>/dev/null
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
        print(f"{label:44}{'-':>8}  (not measured)")
        continue
    t = rows[name]
    print(f"{label:44}{t:8.2f}{budget:8.2f}{t / budget:8.2f}")
PY
