#!/usr/bin/env bash
# The crop of a 4000 x 3000 JPEG photo to the sign-up form's saved picture (its centred
# square, 720 x 720 pixels, PNG) by the app's code, against ImageMagick's convert making the
# same crop and output size from the same file, in the same run: wall time and peak
# resident memory of each process, median of RUNS runs (interleaved), and the app's own
# decode/crop/save split. convert is given the JPEG size hint (-define jpeg:size) so that it
# too may decode the photo scaled, as the app does; the app also applies the round mask.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${RUNS:-5}"
convert=/usr/bin/convert
[ -x "$convert" ] || { echo "crop-save: ImageMagick's convert is missing (scripts/setup installs imagemagick)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target crop_save content >/dev/null
# A photo with detail everywhere, so that neither side gets an easy picture to pack.
"$convert" -size 4000x3000 plasma:fractal -seed 7 -quality 90 "$work/photo.jpg"
mask="$build/resources/assets/masks/newMaska@4x.png"
for ((i = 0; i < runs; ++i)); do
  /usr/bin/time -f '%e %M' -o "$work/t" env QT_QPA_PLATFORM=offscreen "$build/bench/crop_save" "$work/photo.jpg" \
    "$work/app.png" "$mask" >"$work/split" 2>/dev/null
  echo "app $(cat "$work/t") $(cat "$work/split")" >>"$work/runs"
  /usr/bin/time -f '%e %M' -o "$work/t" "$convert" -define jpeg:size=2048x1536 "$work/photo.jpg" -auto-orient \
    -gravity center -crop 3000x3000+0+0 +repage -resize 720x720 "$work/im.png"
  echo "convert $(cat "$work/t")" >>"$work/runs"
done
python3 - "$work/runs" "$work/app.png" "$work/im.png" <<'PY'
import json, statistics, sys, struct
rows = [l.split(None, 3) for l in open(sys.argv[1])]
def size(p):
    b = open(p, "rb").read(24)
    return struct.unpack(">II", b[16:24])
print(f"{'4000 x 3000 JPEG -> 720 x 720 PNG':36}{'wall ms':>10}{'peak MB':>10}")
for who in ("app", "convert"):
    r = [x for x in rows if x[0] == who]
    ms = statistics.median(float(x[1]) * 1000 for x in r)
    mb = statistics.median(int(x[2]) / 1024 for x in r)
    print(f"{who:36}{ms:10.0f}{mb:10.1f}")
split = [json.loads(x[3]) for x in rows if x[0] == "app"]
print("app in-process (median ms): " + ", ".join(
    f"{k} {statistics.median(s[k] for s in split):.1f}" for k in ("decode_ms", "crop_ms", "save_ms", "ms")))
print(f"output sizes: app {size(sys.argv[2])}, convert {size(sys.argv[3])}")
PY
