#!/usr/bin/env bash
# Builds the project and measures the WAV engine's throughput on a 1 GiB file against cat, cp and sox
# (installed here if missing). Extra arguments go to the benchmark (--mib N, --rounds N, --dir FOLDER).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if ! command -v sox > /dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update && $sudo apt-get install -y --no-install-recommends sox
fi
"$here/scripts/setup.sh" "$here/build"
"$here/build/bench/quorvel_wav_bench" "$@"
