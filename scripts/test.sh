#!/usr/bin/env bash
# Sets up, builds and runs every test twice: in the normal build and under
# AddressSanitizer + UndefinedBehaviorSanitizer. Extra arguments go to ctest
# (for example: scripts/test.sh -R LogFilter).
# Prints the wall-clock and CPU (user + system) seconds of each phase as it ends, and all of them
# in a table at the end, so that a slow phase shows in every log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
# The real-client tests spend much of their time waiting on the client, its servers and their
# timers: two tests more than there are cores keep the cores busy.
test_jobs=$((jobs + 2))

# CPU seconds (user + system) used so far by the finished children of this shell: fields 16
# and 17 of its /proc stat line, in clock ticks ($$ names this shell even in a subshell).
tick="$(getconf CLK_TCK)"
children_cpu() { awk -v tick="$tick" '{ printf "%d", ($16 + $17) / tick }' "/proc/$$/stat"; }
phases=()
phase_start=0
phase_cpu=0
phase_begin() {
  phase_name="$1"
  phase_start="$(date +%s)"
  phase_cpu="$(children_cpu)"
  echo "== $phase_name"
}
phase_end() {
  local wall cpu
  wall=$(($(date +%s) - phase_start))
  cpu=$(($(children_cpu) - phase_cpu))
  phases+=("$(printf '%-16s %6d s wall %7d s cpu' "$phase_name" "$wall" "$cpu")")
  echo "== $phase_name: ${wall} s wall, ${cpu} s cpu"
}
summary() {
  echo "== phase times (cpu: user + system of every process the phase ran)"
  local p
  for p in "${phases[@]}"; do echo "   $p"; done
}
trap summary EXIT
# The five slowest tests of a build tree's runs (CTest keeps each test's average time there).
slowest_tests() {
  local f="$here/build/$1/Testing/Temporary/CTestCostData.txt"
  [ -f "$f" ] || return 0
  echo "== $1: slowest tests (s)"
  # awk reads the whole sorted list: with pipefail, head closing the pipe early would fail the run.
  awk '/^---/ { exit } NF == 3 { printf "   %8.1f  %s\n", $3, $1 }' "$f" | sort -rn | awk 'NR <= 5'
}
# The five slowest steps of a build tree's last builds (ninja's log: start and end in ms, output).
slowest_steps() {
  local f="$here/build/$1/.ninja_log"
  [ -f "$f" ] || return 0
  echo "== $1: slowest build steps (s)"
  awk '!/^#/ && NF >= 4 { printf "   %8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$f" | sort -rn | awk 'NR <= 5'
}

phase_begin setup
bash "$here/scripts/setup.sh"
phase_end

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}"

status=0
for kind in release asan; do
  phase_begin "$kind build"
  bash "$here/scripts/build.sh" "$kind"
  phase_end
  slowest_steps "$kind"
  phase_begin "$kind tests"
  if ! ctest --test-dir "$here/build/$kind" --output-on-failure -j "$test_jobs" "$@"; then
    status=1
  fi
  phase_end
  slowest_tests "$kind"
done
exit "$status"
