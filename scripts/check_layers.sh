#!/usr/bin/env bash
# Checks that the folders under a source tree include only their own folder or folders below
# them in the layer order. Prints each upward include and exits 1 when there is one.
#   scripts/check_layers.sh [SRC_DIR]   (default: the project's src)
set -euo pipefail
src="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}"
order=(common platform settings audio net game world render ui actions windows frame app)

rank() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}

bad=0
# One pass over every include of the tree: the folder of the including file and of the included
# one, by their rank in the order.
upward=$(cd "$src" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' -- */ 2>/dev/null |
  awk -v order="${order[*]}" '
    BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
    {
      split($0, parts, ":"); file = parts[1]
      dir = file; sub(/\/.*/, "", dir)
      target = $0; sub(/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"/, "", target); sub(/\/.*/, "", target)
      if (!(dir in rank) || !(target in rank)) next
      if (rank[target] > rank[dir]) print "upward include (" dir " -> " target "): " $0
    }' || true)
if [ -n "$upward" ]; then
  printf '%s\n' "$upward"
  bad=1
fi
# Folders outside the order would escape the check.
for d in "$src"/*/; do
  [ -d "$d" ] || continue
  name=$(basename "$d")
  if [ "$(rank "$name")" -lt 0 ]; then echo "folder outside the layer order: $name"; bad=1; fi
done
exit "$bad"
