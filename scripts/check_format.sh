#!/usr/bin/env bash
# Checks that every C and C++ file of the project is laid out as .clang-format says.
# Prints the files that differ and exits 1 when there is one. `--fix` rewrites them instead.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' 2>/dev/null || find src tests bench tools -name '*.[ch]pp' -o -name '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# Batches of files checked in parallel; clang-format names each file that differs.
report=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 >/dev/null || true)
bad=0
if [ -n "$report" ]; then
  differ=$(printf '%s\n' "$report" | sed -nE 's/^(.+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' | sort -u)
  if [ -n "$differ" ]; then
    printf 'not formatted: %s\n' $differ
  else
    printf '%s\n' "$report" | awk 'NR <= 20'  # clang-format itself failed: say why
  fi
  bad=1
fi
exit "$bad"
