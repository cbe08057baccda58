#!/usr/bin/env bash
# Checks the C++ lines changed against a base with .clang-format and fails
# with the diff clang-format would make. Only changed lines are checked: the
# tree keeps its present style and is not reformatted wholesale.
#
#   scripts/check-format.sh [--fix] [BASE]
#
# With --fix the changed lines are formatted in place instead.
#
# BASE defaults to the merge base with origin/main (else main). On main
# itself (CI on a fresh clone) that is HEAD, so the last commit is checked
# against its parent, HEAD~1; without a parent there is nothing to check.
# The working tree's tracked files are compared with BASE, so uncommitted
# edits count too. Moved files count only with the lines changed in them.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
base=${1:-}
if [ -z "$base" ]; then
  for ref in origin/main main; do
    if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
      base=$(git merge-base HEAD "$ref" || true)
      [ -n "$base" ] && break
    fi
  done
  if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
    base=$(git rev-parse -q --verify "HEAD~1^{commit}" || true)
    [ -n "$base" ] || exit 0  # the first commit: no parent to compare with
  fi
elif ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "check-format: \"$base\" is no commit" >&2
  exit 1
fi

# File name, then its changed line ranges as first:last, from the hunks of
# a diff without context (added, modified, renamed and copied files).
ranges=$(git diff -U0 -M --no-color --diff-filter=AMRC "$base" -- '*.cpp' '*.h' | awk '
  /^\+\+\+ / { file = substr($0, 7); next }
  /^@@ / {
    split($3, to, ",")
    first = substr(to[1], 2) + 0
    count = (2 in to) ? to[2] + 0 : 1
    if (count > 0) print file, first ":" (first + count - 1)
  }')

failed=0
for file in $(printf '%s\n' "$ranges" | awk 'NF { print $1 }' | sort -u); do
  lines=()
  while read -r name range; do
    [ "$name" = "$file" ] && lines+=("--lines=$range")
  done <<<"$ranges"
  if [ "$fix" -eq 1 ]; then
    "$formatter" --style=file -i "${lines[@]}" "$file"
  elif ! "$formatter" --style=file "${lines[@]}" "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -; then
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "check-format: the changed lines above differ from .clang-format (against $base)" >&2
  exit 1
fi
