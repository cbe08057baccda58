#!/usr/bin/env bash
# Installs what is missing, checks every C++ file's format, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer (Debug) and runs every
# test, then runs the suites that exercise threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# Every C++ file keeps the tree's style (.clang-format); a difference fails
# the run before the build.
bash scripts/check-format.sh
# The "test" presets (CMakePresets.json) hold the build's settings and the
# tests' environment, so that a developer's `cmake --preset test` is this run.
cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"
# Scripted editor sessions ended over and over: a crash or hang at exit.
(
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  export HOSTSIM_LOG_FILE=/dev/null
  bash scripts/exit-loop.sh 30 build-test
)

# ThreadSanitizer: the "thread" presets' whole build and every suite, so
# that a data race in the stand-in's threads (tasks, queues, video
# read-ahead, worker threads), the renderer's row bands or the tracking task
# fails the run. Measured on 2 cores, in CPU time per core: the steps above
# about 10 minutes, this build about 5 and its suites about 7 more (the
# whole script 25, 27 on the wall clock); CI has 90 minutes, so no subset is
# needed.
cmake --preset thread
cmake --build --preset thread -j "$jobs"
ctest --preset thread -j "$jobs"
