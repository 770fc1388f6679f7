#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [release|asan] [targets...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-release}"
shift || true
case "$kind" in
  # Line tables only (-g1): enough for profiles and stack traces, and much quicker to build.
  release) type=RelWithDebInfo
           extra=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG") ;;
  # Timings under the sanitizers mean nothing, so that tree has no benchmarks.
  asan) type=Asan; extra=(-DOV_BUILD_BENCH=OFF) ;;
  *) echo "build: unknown build kind '$kind' (release or asan)" >&2; exit 2 ;;
esac
dir="$here/build/$kind"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${extra[@]}"
fi
if [ "$#" -gt 0 ]; then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
