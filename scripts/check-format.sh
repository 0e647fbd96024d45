#!/usr/bin/env bash
# Checks that every C++ source is laid out as .clang-format says, and names
# the files that are not. Debian 12's clang-format (14) is the reference:
# other versions lay out a few constructs differently.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    reformat in place
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$project_dir"

scripts/install-deps.sh format
formatter=$(command -v clang-format-14 || command -v clang-format)
echo "Format check with $("$formatter" --version)"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == --fix ]]; then
    "$formatter" -i "${sources[@]}"
    exit 0
fi
if ! "$formatter" --dry-run -Werror "${sources[@]}"; then
    echo "Some sources are not formatted: scripts/check-format.sh --fix formats them." >&2
    exit 1
fi
