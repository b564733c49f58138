#!/usr/bin/env bash
# Rewrites every data file of the game under resources/ (the same bytes each
# run). Run from anywhere; needs Debian's python3-pil, python3-numpy, sox and
# ffmpeg. The build never runs it. An optional argument writes into another
# folder instead of resources/ (the tests compare the two).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/tools/data"
out=${1:-$root/resources}
graphics="$out/graphics"
/usr/bin/python3 "$here/make_pictures.py" "$graphics"
/usr/bin/python3 "$here/make_pages.py" "$graphics"
/usr/bin/python3 "$here/make_models.py" "$graphics"
bash "$here/make_sounds.sh" "$out/sounds"
