#!/usr/bin/env bash
# Builds the media benchmark in Release, in a build folder of its own (build-bench beside the sources),
# and measures the probe on a 1 GB movie against ffprobe -show_packets and cat in the same run.
# Extra arguments go to the benchmark (--mb N, --rounds N, --dir FOLDER, --file MOVIE).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-bench"
# Timings of a debug or half-optimized build say nothing about the probe.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF
cmake --build "$build" --target quorvel_media_bench
"$build/bench/quorvel_media_bench" "$@"
