#!/usr/bin/env bash
# Builds everything with clang under the fuzz configuration (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer), runs one scripted editor
# session of the example with that build's vorhost as a smoke check, then
# runs each fuzz target of the file readers for RUNS inputs (default
# 3500000), seeded with the archives and project files the tests write when
# VOR_FUZZ_SEED_DIR is set. Not part of CI.
#   scripts/fuzz.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3500000}
jobs=${JOBS:-3}
seeds=build-fuzz/seeds
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVOR_FUZZ=ON -DVOR_TESTS=OFF -DVOR_BENCH=OFF
cmake --build build-fuzz -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:${LSAN_OPTIONS:-}"
export HOSTSIM_LOG_FILE=/dev/null

# The smoke check: the example's project, the example's session script.
smoke=$(mktemp -d /tmp/fuzz-smoke-XXXXXX)
trap 'rm -rf "$smoke"' EXIT
mkdir -p "$smoke/home/programs/vornimate4/prefs"
build-fuzz/make_example_media "$smoke/home" >/dev/null
build-fuzz/vorproject from-json examples/project.json "$smoke/home/programs/vornimate4/prefs/00005001_gl.vo4"
cp examples/host.json "$smoke/host.json"
echo "== vorhost edit of the example"
build-fuzz/vorhost edit "$smoke/host.json" --script examples/session.json --shots "$smoke/shots"

mkdir -p "$seeds"/composition "$seeds"/movement "$seeds"/project
# The test build's suites write what they read into the seed folders.
if [ -x build-test/test_plugin ]; then
  VOR_FUZZ_SEED_DIR="$PWD/$seeds" HOSTSIM_LOG_FILE=/dev/null build-test/test_plugin \
    --gtest_filter='Archive*:ProjectFile*' >/dev/null || true
fi
for target in composition_archive movement_archive project_file; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  seed=$seeds/${target%%_*}  # composition, movement, project
  echo "== $target: $runs inputs"
  build-fuzz/fuzz_$target -runs="$runs" -max_len=20000 -print_final_stats=1 "$corpus" "$seed"
done

# The host's PNG reader, seeded with the example's pictures without the
# signature the target puts before every input. A header may claim a
# picture of up to 2^30 pixels, which the reader allocates before it finds
# the rows missing (as OpenCV's reader does): the memory limit leaves room.
mkdir -p "$seeds"/png build-fuzz/corpus/png_file
for picture in "$smoke"/home/media/*.png; do
  tail -c +9 "$picture" > "$seeds/png/$(basename "$picture" .png)"
done
echo "== png_file: $runs inputs"
build-fuzz/fuzz_png_file -runs="$runs" -max_len=20000 -rss_limit_mb=12000 -print_final_stats=1 \
  build-fuzz/corpus/png_file "$seeds/png"
