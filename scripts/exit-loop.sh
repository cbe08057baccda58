#!/usr/bin/env bash
# Runs one scripted editor session of the example RUNS times (default 200)
# and fails at the first run that crashes, ends with a non-zero exit or hangs
# (no end within EXIT_LOOP_TIMEOUT seconds, default 120). The host project is
# the example's with an effect of 5 fields, so that the question about the
# changed length comes first; the script only takes a screenshot, then its
# steps run out and the editor gets its closes. The project file is put back
# before every run. Faults at the program's exit (a thread of the stand-in
# still at work while the libraries are torn down) show up here.
#   scripts/exit-loop.sh [RUNS] [BUILD_DIR]     BUILD_DIR defaults to build
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
build=${2:-build}
limit=${EXIT_LOOP_TIMEOUT:-120}
for tool in vorhost vorproject make_example_media; do
  if [ ! -x "$build/$tool" ]; then
    echo "exit-loop: $build/$tool is missing; build first" >&2
    exit 2
  fi
done

work=$(mktemp -d /tmp/exit-loop-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/programs/vornimate4/prefs" "$work/shots"
"$build/make_example_media" "$work/home" >/dev/null
"$build/vorproject" from-json examples/project.json "$work/project.vo4"
sed 's/"fields": *[0-9]*/"fields": 5/' examples/host.json >"$work/host.json"
if ! grep -q '"fields": 5' "$work/host.json"; then
  echo "exit-loop: examples/host.json names no effect length to change" >&2
  exit 2
fi
echo '["screenshot a"]' >"$work/script.json"
project=$work/home/programs/vornimate4/prefs/00005001_gl.vo4

for ((run = 1; run <= runs; ++run)); do
  cp "$work/project.vo4" "$project"
  status=0
  timeout -k 10 "$limit" "$build/vorhost" edit "$work/host.json" --script "$work/script.json" \
    --shots "$work/shots" >"$work/out.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    case $status in
      124 | 137) why="hung (no end within $limit s)" ;;
      1[2-9][0-9]) why="died of signal $((status - 128))" ;;
      *) why="ended with exit status $status" ;;
    esac
    echo "exit-loop: run $run of $runs $why:" >&2
    cat "$work/out.txt" >&2
    exit 1
  fi
done
echo "exit-loop: $runs runs, every one ended cleanly"
