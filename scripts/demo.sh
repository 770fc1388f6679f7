#!/usr/bin/env bash
# Sets up and builds the client, writes the demo content, starts the demo servers (the scripted
# login, world and zone servers on loopback, serving the demo world) and runs the client logged
# straight into that world. The servers stop when the client exits.
#
#   bash scripts/demo.sh           # into the world as Bob
#   bash scripts/demo.sh --login   # stop at the login screen: any account and password work
#
# Further arguments go to the client. The servers' request log is build/release/demo_servers.log;
# requests whose bytes are wrong are reported on this terminal.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
login_only=0
client_args=()
for arg in "$@"; do
  case "$arg" in
    --login) login_only=1 ;;
    *) client_args+=("$arg") ;;
  esac
done

bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" release ov_client ov_demo_content scripted_servers
out="$here/build/release"
"$out/tools/demo_content/ov_demo_content" "$out/assets"

port=5998  # the client's built-in login address is 127.0.0.1:5998
log="$out/demo_servers.log"
"$out/tools/scripted_servers/scripted_servers" --scenario "$out/assets/demo_scenario.json" --login-port "$port" \
  >"$log" &
servers=$!
stop_servers() {
  kill "$servers" 2>/dev/null || true
  wait "$servers" 2>/dev/null || true
}
trap stop_servers EXIT
for _ in $(seq 100); do
  grep -q '^login ' "$log" 2>/dev/null && break
  if ! kill -0 "$servers" 2>/dev/null; then
    echo "demo: the demo servers did not start (is port $port in use?)" >&2
    exit 1
  fi
  sleep 0.1
done
echo "demo: servers up ($(head -n 1 "$log"))"

client_env=(LOGIN_ADDR="127.0.0.1:$port" NO_UPDATE=1)
if [ "$login_only" = 0 ]; then
  client_env+=(AUTO_LOGIN=1 OV_USER="${OV_USER:-demo}" OV_PASS="${OV_PASS:-demo}" OV_CHAR="${OV_CHAR:-Bob}")
fi
status=0
env "${client_env[@]}" "$out/ov_client" "${client_args[@]}" || status=$?
exit "$status"
