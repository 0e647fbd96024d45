#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan") and runs the tests of the window,
# the web engine and the program itself under them, in one X server of its
# own. Left out: the packaging and Windows checks and the HTTP fixture's own test, which
# run none of the program's code.
#   scripts/test-sanitizers.sh [ctest arguments...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$project_dir"

scripts/install-deps.sh test

cmake --preset asan
cmake --build --preset asan

# Qt WebEngine frees some objects through a base type of another size, which
# ASan reports as new-delete-type-mismatch inside Qt; the check is off for that.
# LeakSanitizer is off: Chromium keeps objects for the life of the process on
# purpose, and the system libraries it calls (fontconfig, dbus) are built
# without frame pointers, so their leak stacks are cut short and cannot be
# matched by a narrow suppression. Use-after-free, overflows and undefined
# behaviour in our code still stop the test.
export ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

source scripts/xserver.sh
start_x_server
trap stop_x_server EXIT

ctest --preset asan --label-exclude 'identity|windows' --exclude-regex '^booksiteserver$' "$@"
