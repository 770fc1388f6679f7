#!/usr/bin/env bash
# Sets up, builds and runs the client on its built-in demo content.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" release
out="$here/build/release"
"$out/tools/demo_content/ov_demo_content" "$out/assets"
exec "$out/ov_client" "$@"
