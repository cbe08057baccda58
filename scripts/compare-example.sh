#!/usr/bin/env bash
# Renders the example (Release, as run.sh does) and compares every frame
# byte for byte with a directory of reference frames.
#   scripts/compare-example.sh REFERENCE_DIR
# Exits 0 when out/ holds exactly the reference's frames, each identical.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 REFERENCE_DIR (a directory of frame_*.png)" >&2
  exit 2
fi
reference=$(cd "$1" && pwd)

JOBS=${JOBS:-3} ./run.sh > /dev/null

status=0
count=0
for ref in "$reference"/frame_*.png; do
  [ -e "$ref" ] || { echo "no frame_*.png in $reference" >&2; exit 2; }
  name=$(basename "$ref")
  count=$((count + 1))
  if [ ! -f "out/$name" ]; then
    echo "missing: $name"
    status=1
  elif ! cmp -s "$ref" "out/$name"; then
    echo "differs: $name"
    status=1
  fi
done
for made in out/frame_*.png; do
  [ -f "$reference/$(basename "$made")" ] || { echo "extra: $(basename "$made")"; status=1; }
done
if [ $status -eq 0 ]; then
  echo "all $count frames identical to $reference"
fi
exit $status
