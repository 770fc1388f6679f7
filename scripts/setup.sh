#!/usr/bin/env bash
# Installs everything ov_client needs to build, run and test on Debian 12.
# Idempotent: when everything is already in place it only checks and returns.
# Runs as root, or through sudo when started by another user.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "$(id -u)" -eq 0 ]; then
  as_root() { "$@"; }
else
  as_root() { sudo "$@"; }
fi

# Debian packages the build, the tests and the demo need.
APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libcurl4-openssl-dev zlib1g-dev nettle-dev nlohmann-json3-dev
  libtinygltf-dev libstb-dev libglm-dev libspdlog-dev libvorbis-dev libogg-dev
  libvulkan1 libegl1 libegl-dev libx11-dev
  xvfb xauth x11-apps evilwm imagemagick openssl python3
  weston xwayland
  fonts-dejavu-core
  nodejs npm
)
# The GPU library rejects Debian 12's own lavapipe; Mesa 25 comes from backports.
MESA_MIN_MAJOR=25

missing_packages() {
  local p status
  for p in "${APT_PACKAGES[@]}"; do
    # npm and nodejs may come from elsewhere; having the commands is enough.
    if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    status="$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)"
    [ "$status" = installed ] || printf '%s\n' "$p"
  done
}

mesa_ok() {
  local v
  v="$(dpkg-query -W -f='${Version}' mesa-vulkan-drivers 2>/dev/null || true)"
  [ -n "$v" ] || return 1
  [ "${v%%.*}" -ge "$MESA_MIN_MAJOR" ] 2>/dev/null
}

apt_updated=0
apt_update_once() {
  if [ "$apt_updated" -eq 0 ]; then
    echo "setup: apt-get update"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    apt_updated=1
  fi
}

mapfile -t missing < <(missing_packages)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_update_once
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! mesa_ok; then
  backports=/etc/apt/sources.list.d/bookworm-backports.sources
  if [ ! -f "$backports" ]; then
    # Reuse the archive address already configured for Debian; no host name is written here.
    uri="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
    if [ -z "$uri" ]; then
      uri="$(awk '/^deb / && $0 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)"
    fi
    if [ -z "$uri" ]; then
      echo "setup: no Debian archive address configured; cannot add bookworm-backports" >&2
      exit 1
    fi
    echo "setup: adding the bookworm-backports suite"
    printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uri" | as_root tee "$backports" >/dev/null
    apt_updated=0
  fi
  apt_update_once
  echo "setup: installing Mesa from bookworm-backports"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -t bookworm-backports mesa-vulkan-drivers
  mesa_ok || { echo "setup: mesa-vulkan-drivers is older than $MESA_MIN_MAJOR" >&2; exit 1; }
fi

# npm packages: the GPU library and the second embedded font, pinned by package-lock.json.
lib="$here/node_modules/bun-webgpu-linux-x64/libwebgpu_wrapper.so"
font="$here/node_modules/@expo-google-fonts/im-fell-english-sc/400Regular/IMFellEnglishSC_400Regular.ttf"
stamp="$here/node_modules/.ov-lock-stamp"
lock_sum="$(sha256sum "$here/package-lock.json" | cut -d' ' -f1)"
if [ ! -f "$lib" ] || [ ! -f "$font" ] || [ "$(cat "$stamp" 2>/dev/null || true)" != "$lock_sum" ]; then
  echo "setup: npm ci"
  (cd "$here" && npm ci --ignore-scripts --no-audit --no-fund)
  printf '%s' "$lock_sum" >"$stamp"
fi

echo "setup: ok"
