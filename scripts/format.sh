#!/usr/bin/env bash
# Formats every C++ source of the tree with its .clang-format, or with --check
# lists the files that differ and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # Many files to one clang-format, as many at a time as there are
  # processors: a start of the program costs more than a file.
  report=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 40 -P "$(nproc)" clang-format --style=file --dry-run --Werror 2>&1 >/dev/null) || true
  bad=$(grep 'code should be clang-formatted' <<<"$report" | cut -d: -f1 | sort -u) || true
  if [ -n "$bad" ]; then
    sed 's/^/not formatted: /' <<<"$bad"
    exit 1
  fi
  if grep -q . <<<"$report"; then
    echo "$report"
    exit 1
  fi
  exit 0
fi
clang-format -i --style=file "${files[@]}"
