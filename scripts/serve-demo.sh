#!/usr/bin/env bash
# Serves the offline sample of the book (demo/) on 127.0.0.1, for trying the reader:
#   scripts/serve-demo.sh [port]        (default 18411)
# The server replaces this shell, so the caller can stop it by the PID it started.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
port=${1:-18411}
cd "$project_dir"
exec python3 -m http.server --bind 127.0.0.1 --directory demo "$port"
