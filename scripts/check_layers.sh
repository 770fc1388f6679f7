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
for dir in "${order[@]}"; do
  [ -d "$src/$dir" ] || continue
  own=$(rank "$dir")
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    target=$(printf '%s' "$hit" | sed -nE 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)\/.*/\1/p')
    [ -n "$target" ] || continue
    r=$(rank "$target")
    [ "$r" -ge 0 ] || continue
    if [ "$r" -gt "$own" ]; then
      echo "upward include ($dir -> $target): ${hit#"$src"/}"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$src/$dir" 2>/dev/null || true)
done
# Folders outside the order would escape the check.
for d in "$src"/*/; do
  [ -d "$d" ] || continue
  name=$(basename "$d")
  if [ "$(rank "$name")" -lt 0 ]; then echo "folder outside the layer order: $name"; bad=1; fi
done
exit "$bad"
