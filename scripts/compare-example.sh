#!/usr/bin/env bash
# Renders the example (Release, as run.sh does) and compares every frame with
# a directory of reference frames.
#   scripts/compare-example.sh REFERENCE_DIR [--pixels] [RENDER OPTIONS]
# RENDER OPTIONS (for instance --threads 1, --row-padding 64, --png-level 6)
# are handed to `vorhost render`. Frames are compared byte for byte; with
# --pixels their decoded pixels are compared instead (for a PNG level other
# than the reference's). Exits 0 when out/ holds exactly the reference's
# frames, each identical.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 REFERENCE_DIR [--pixels] [RENDER OPTIONS] (a directory of frame_*.png)" >&2
  exit 2
fi
reference=$(cd "$1" && pwd)
shift
pixels=0
if [ "${1:-}" = "--pixels" ]; then
  pixels=1
  shift
fi

JOBS=${JOBS:-3} ./run.sh > /dev/null
if [ $# -gt 0 ]; then
  rm -f out/frame_*.png out/contact.png
  ./build/vorhost render examples/host.json --out out "$@" 2> /dev/null
fi

status=0
count=0
pairs=()
for ref in "$reference"/frame_*.png; do
  [ -e "$ref" ] || { echo "no frame_*.png in $reference" >&2; exit 2; }
  name=$(basename "$ref")
  count=$((count + 1))
  if [ ! -f "out/$name" ]; then
    echo "missing: $name"
    status=1
  elif [ $pixels -eq 1 ]; then
    pairs+=("$ref" "out/$name")
  elif ! cmp -s "$ref" "out/$name"; then
    echo "differs: $name"
    status=1
  fi
done
if [ ${#pairs[@]} -gt 0 ] && ! ./build/same_pixels "${pairs[@]}"; then
  status=1
fi
for made in out/frame_*.png; do
  [ -f "$reference/$(basename "$made")" ] || { echo "extra: $(basename "$made")"; status=1; }
done
if [ $status -eq 0 ]; then
  if [ $pixels -eq 1 ]; then
    echo "all $count frames show the same pixels as $reference${*:+ (render options: $*)}"
  else
    echo "all $count frames identical to $reference${*:+ (render options: $*)}"
  fi
fi
exit $status
