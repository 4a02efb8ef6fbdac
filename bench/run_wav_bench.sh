#!/usr/bin/env bash
# Builds the benchmark in Release, in a build folder of its own (build-bench beside the sources), and
# measures the WAV engine's throughput on a 1 GiB file against cat, cp and sox (installed here if
# missing). Extra arguments go to the benchmark (--mib N, --rounds N, --dir FOLDER).
# The build tools come from scripts/setup.sh on a fresh machine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-bench"
if ! command -v sox > /dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update && $sudo apt-get install -y --no-install-recommends sox
fi
# Timings of a debug or half-optimized build say nothing about the engine.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF
cmake --build "$build" --target quorvel_wav_bench
"$build/bench/quorvel_wav_bench" "$@"
