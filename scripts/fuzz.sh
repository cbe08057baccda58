#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for RUNS inputs
# (default 3500000), seeded with the archives and project files the tests
# write when VOR_FUZZ_SEED_DIR is set. Not part of CI.
#   scripts/fuzz.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3500000}
jobs=${JOBS:-3}
seeds=build-fuzz/seeds
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVOR_FUZZ=ON -DVOR_TESTS=OFF -DVOR_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target fuzz_composition_archive fuzz_movement_archive fuzz_project_file
mkdir -p "$seeds"/composition "$seeds"/movement "$seeds"/project
# The test build's suites write what they read into the seed folders.
if [ -x build-test/test_project ]; then
  VOR_FUZZ_SEED_DIR="$PWD/$seeds" HOSTSIM_LOG_FILE=/dev/null build-test/test_project \
    --gtest_filter='Archive*:ProjectFile*' >/dev/null || true
fi
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export HOSTSIM_LOG_FILE=/dev/null
for target in composition_archive movement_archive project_file; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  seed=$seeds/${target%%_*}  # composition, movement, project
  echo "== $target: $runs inputs"
  build-fuzz/fuzz_$target -runs="$runs" -max_len=20000 -print_final_stats=1 "$corpus" "$seed"
done
