#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into <root>/build-asan and
# runs them all headless: a read or write out of bounds, a use after free, a leak or undefined
# behaviour (overflow, a bad shift or cast, misalignment) fails the test that meets it.
# Usage: scripts/test_sanitized.sh        (after scripts/setup.sh has installed the packages)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$here/build-asan
# The preset "asan" (CMakePresets.json): a debug build at -O1 with QUORVEL_SANITIZE, into build-asan/.
cmake -S "$here" --preset asan -DQUORVEL_WARNINGS_AS_ERRORS=ON
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
