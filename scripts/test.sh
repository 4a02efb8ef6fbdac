#!/usr/bin/env bash
# Installs what is missing, builds Quorvel and runs every test headless (the window tests run offscreen,
# then once more on X11 in a virtual X server).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh" "$here/build" -DQUORVEL_WARNINGS_AS_ERRORS=ON
export QT_QPA_PLATFORM=offscreen
cd "$here/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
# The window tests once more on the real X11 platform, in a virtual X server, one at a time (their
# windows would take the input focus from each other).
QUORVEL_TEST_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --output-on-failure --timeout 600 -L window

# In CI the code without Qt also runs as Windows programs under Wine (scripts/windows-tests.sh).
if [ -n "${CI:-}" ]; then
  bash "$here/scripts/windows-tests.sh" "$here/build-windows"
fi
