#!/usr/bin/env bash
# Installs what is missing, checks every C++ file's format, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer (Debug) and runs every
# test, then runs the suites that exercise threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cores=$(nproc 2>/dev/null || echo 2)
jobs=${JOBS:-$cores}
if [ -n "${VOR_TEST_TIMEOUT:-}" ] && ! [[ "$VOR_TEST_TIMEOUT" =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: VOR_TEST_TIMEOUT must be a whole number of seconds, not '$VOR_TEST_TIMEOUT'" >&2
  exit 2
fi
# Each test's time limit, in seconds, for a run starting now: a limit guards
# against a hang, not against a slow machine, so it grows with the load.
# VOR_TEST_TIMEOUT sets it; else it is the presets' 1200 s times the load
# per core (the last minute's load average, or the jobs if more, over the
# cores, to the nearest whole number and at least 1). ctest names a test
# that runs out of it as "(Timeout)" and fails the run.
test_timeout() {
  if [ -n "${VOR_TEST_TIMEOUT:-}" ]; then
    echo "$VOR_TEST_TIMEOUT"
    return
  fi
  local load
  load=$(cut -d ' ' -f 1 /proc/loadavg 2>/dev/null || echo 0)
  awk -v load="$load" -v jobs="$jobs" -v cores="$cores" \
    'BEGIN { if (jobs > load) load = jobs; f = int(load / cores + 0.5); if (f < 1) f = 1; print 1200 * f }'
}
# Every C++ file keeps the tree's style (.clang-format); a difference fails
# the run before the build.
bash scripts/check-format.sh
# The "test" presets (CMakePresets.json) hold the build's settings and the
# tests' environment, so that a developer's `cmake --preset test` is this run.
cmake --preset test
cmake --build --preset test -j "$jobs"
timeout=$(test_timeout)
echo "test.sh: each test may take up to ${timeout} s"
ctest --preset test -j "$jobs" --timeout "$timeout"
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
timeout=$(test_timeout)
echo "test.sh: each test may take up to ${timeout} s"
ctest --preset thread -j "$jobs" --timeout "$timeout"
