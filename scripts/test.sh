#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (Debug) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# The "test" presets (CMakePresets.json) hold the build's settings and the
# tests' environment, so that a developer's `cmake --preset test` is this run.
cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"
# Scripted editor sessions ended over and over: a crash or hang at exit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export HOSTSIM_LOG_FILE=/dev/null
bash scripts/exit-loop.sh 30 build-test
