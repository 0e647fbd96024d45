#!/usr/bin/env bash
# Builds the reader and starts it against the sample of the book in demo/,
# served on this machine's loopback, so it can be tried without a network.
#   scripts/run.sh            the sample book on loopback
#   scripts/run.sh --site     the reader as built for the real book site
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$project_dir"

scripts/install-deps.sh run

if [[ "${1:-}" == "--site" ]]; then
    cmake --preset release
    cmake --build --preset release
    exec build/release/bin/Varnelik
fi

# Keep in step with the demo preset's book site root.
demo_port=18411
if python3 -c "import socket,sys; s=socket.socket(); sys.exit(s.connect_ex(('127.0.0.1', $demo_port)) != 0)"; then
    echo "Port $demo_port on 127.0.0.1 is taken; the sample book needs it." >&2
    exit 1
fi

cmake --preset demo
cmake --build --preset demo

scripts/serve-demo.sh "$demo_port" >/dev/null 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT

build/demo/bin/Varnelik
