#!/usr/bin/env bash
# Installs what is missing, builds Quorvel and starts it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The windows need a display. Without one Qt would abort at start-up; say how to run headless instead,
# before anything is installed or built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 << 'EOF'
run.sh: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so Quorvel's windows
cannot open. To run it without one:
  xvfb-run -a bash scripts/run.sh                  the windows in a virtual X server
  QT_QPA_PLATFORM=offscreen bash scripts/run.sh    the windows drawn off screen, with nothing to see
  bash scripts/setup.sh && build/quorvel --help    the command line, which needs no display
  bash scripts/test.sh                             builds and runs every test headless
EOF
  exit 1
fi
"$here/scripts/setup.sh" "$here/build"
exec "$here/build/quorvel"
