#!/usr/bin/env bash
# Runs random editing sessions (tests/sessions): each seed makes a session of
# 5 to 40 script steps on one of the start projects, runs it through
# `vorhost edit --script` and checks what it left (exit, log, project folder,
# saved file and its keyframe rules, the next start-up and render, a second
# empty session, undoing every edit). A failing seed prints its script and the
# script cut down to the fewest steps that still fail.
#
#   scripts/random-sessions.sh [--files] [-j JOBS] [COUNT [SEED [BUILD_DIR]]]
#
# COUNT sessions (default 20) from seed SEED on (default: a random one, printed
# so that a run can be repeated), with the test_sessions of BUILD_DIR (default
# build-test; any build configured with the tests, a Release one is faster).
# -j runs JOBS processes side by side (default 1), each on its own seeds.
# --files runs odd project files instead: each seed a file the reader takes
# but no save writes, opened at its stored length and in a shorter and a
# longer effect under every answer, and its layers loaded from archives.
# Exits non-zero when a session or file found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=1
what="sessions" filter='RandomSessionsAsAsked.*' count_var=VOR_RANDOM_SESSIONS seed_var=VOR_RANDOM_SEED
summary='random sessions from seed'
if [[ "${1:-}" == "-h" || "${1:-}" == "--help" ]]; then
  sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
if [[ "${1:-}" == "--files" ]]; then
  what="files" filter='OddFiles.AsAskedFromTheEnvironment' count_var=VOR_ODD_FILES seed_var=VOR_ODD_FILE_SEED
  summary='odd files from seed'
  shift
fi
if [[ "${1:-}" == "-j" ]]; then
  jobs="${2:-}"
  shift 2 || true
fi
count="${1:-20}"
seed="${2:-$(( (RANDOM << 15 | RANDOM) % 1000000000 ))}"
build="${3:-build-test}"
for value in "$jobs" "$count" "$seed"; do
  if ! [[ "$value" =~ ^[0-9]+$ ]] || (( value > 1000000000 )); then
    echo "random-sessions: '$value' is not a count or seed (see --help)" >&2
    exit 2
  fi
done
(( jobs >= 1 )) || { echo "random-sessions: -j needs at least 1" >&2; exit 2; }
program="$build/test_sessions"
if [[ ! -x "$program" ]]; then
  echo "random-sessions: no $program (build the target test_sessions there first)" >&2
  exit 2
fi

echo "random-sessions: $count $what from seed $seed, $jobs at a time, with $program"
logs="$(mktemp -d /tmp/random-sessions-XXXXXX)"
per=$(( (count + jobs - 1) / jobs ))
pids=()
for (( j = 0; j < jobs; ++j )); do
  first=$(( seed + j * per ))
  n=$(( count - j * per < per ? count - j * per : per ))
  (( n > 0 )) || break
  env "$count_var=$n" "$seed_var=$first" \
    "$program" --gtest_filter="$filter" > "$logs/job$j.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

clean=0 faults=0
for log in "$logs"/job*.log; do
  if line=$(grep -E "^$summary" "$log"); then
    clean=$(( clean + $(sed -E 's/.*: ([0-9]+) clean.*/\1/' <<< "$line") ))
    faults=$(( faults + $(sed -E 's/.*, ([0-9]+) with a fault/\1/' <<< "$line") ))
  else
    echo "random-sessions: a job ended before its count (log $log):" >&2
    tail -20 "$log" >&2
    status=1
  fi
  # Each fault's report, from the failure line to its shrunk script.
  sed -n "/: Failure\$/,/^\\[  FAILED\\|^$summary/p" "$log" | grep -v "^$summary" || true
done
echo "random-sessions: $clean $what clean, $faults with a fault (seeds $seed to $(( seed + count - 1 )); logs in $logs)"
(( faults == 0 && status == 0 ))
