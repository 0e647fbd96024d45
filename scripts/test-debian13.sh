#!/usr/bin/env bash
# The README's test command on Debian 13 (Qt 6.8): makes or reuses the root of
# scripts/debian13-root.sh, then builds everything with the ci preset in it
# (into build-debian13/) and runs every test there, in a network namespace of
# its own, with its own X server.
#   scripts/test-debian13.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/debian13-root.sh prepare
echo "== debian13-root: building and testing this checkout in the root (network: loopback only)"
scripts/debian13-root.sh run --own-network -- scripts/test.sh "$@"
