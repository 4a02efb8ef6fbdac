#!/usr/bin/env bash
# Checks that every tracked C++ source is laid out as the repository's .clang-format says; lists the
# places that differ and fails when there is one. `clang-format -i <file>` mends a file.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check_format: every C++ source is formatted"
