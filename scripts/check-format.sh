#!/usr/bin/env bash
# Checks every C++ file of the tree (the tracked *.cpp, *.h and the *.def
# lists of rows the panels include) against .clang-format and fails with the
# diff clang-format would make.
#
#   scripts/check-format.sh [--fix]
#
# With --fix the files are formatted in place instead. The tree was
# formatted whole once; that commit is listed in .git-blame-ignore-revs so
# that `git blame` looks past it (git config blame.ignoreRevsFile
# .git-blame-ignore-revs).
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *)
    echo "usage: scripts/check-format.sh [--fix]" >&2
    exit 2
    ;;
esac

failed=0
formatted=$(mktemp)
trap 'rm -f "$formatted"' EXIT
while IFS= read -r -d '' file; do
  # Read from standard input so that a .def file, C++ that clang-format does
  # not know by its name, is formatted as a .cpp.
  name=$file
  [ "${file%.def}" = "$file" ] || name=${file%.def}.cpp
  if ! "$formatter" --style=file --assume-filename="$name" <"$file" >"$formatted"; then
    echo "check-format: $formatter failed on $file" >&2
    exit 1
  fi
  cmp -s "$file" "$formatted" && continue
  if [ "$fix" -eq 1 ]; then
    cat "$formatted" >"$file"
  else
    diff -u --label "$file" --label "$file (formatted)" "$file" "$formatted" || true
    failed=1
  fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.def')

if [ "$failed" -ne 0 ]; then
  echo "check-format: the files above differ from .clang-format (scripts/check-format.sh --fix formats them)" >&2
  exit 1
fi
