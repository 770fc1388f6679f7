#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [release|asan] [targets...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-release}"
shift || true
case "$kind" in
  release) type=RelWithDebInfo ;;
  asan) type=Asan ;;
  *) echo "build: unknown build kind '$kind' (release or asan)" >&2; exit 2 ;;
esac
dir="$here/build/$kind"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type"
fi
if [ "$#" -gt 0 ]; then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
