#!/usr/bin/env bash
# Sets up, builds and runs every test twice: in the normal build and under
# AddressSanitizer + UndefinedBehaviorSanitizer. Extra arguments go to ctest
# (for example: scripts/test.sh -R LogFilter).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

bash "$here/scripts/setup.sh"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}"

status=0
for kind in release asan; do
  echo "== $kind build"
  bash "$here/scripts/build.sh" "$kind"
  echo "== $kind tests"
  if ! ctest --test-dir "$here/build/$kind" --output-on-failure -j "$jobs" "$@"; then
    status=1
  fi
done
exit "$status"
