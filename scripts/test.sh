#!/usr/bin/env bash
# Builds everything and runs every test in one X server of its own.
#   scripts/test.sh [ctest arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$project_dir"

scripts/install-deps.sh test

preset=${VARNELIK_TEST_PRESET:-ci}
cmake --preset "$preset"
cmake --build --preset "$preset"

source scripts/xserver.sh
start_x_server
trap stop_x_server EXIT

ctest --preset "$preset" "$@"
