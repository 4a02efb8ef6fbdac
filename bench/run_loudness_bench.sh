#!/usr/bin/env bash
# Builds the loudness benchmark in Release (build-bench beside the sources) and measures a one-hour
# 24-bit stereo 48 kHz file against cat, libebur128 and ffmpeg's meter; the file is written to /tmp
# (about 1 GB) and removed at the end. Extra arguments go to the benchmark (--seconds N, --rounds N,
# --dir FOLDER, --no-peers). libebur128-dev and ffmpeg come from scripts/setup.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF
cmake --build "$build" --target quorvel_loudness_bench -j4
"$build/bench/quorvel_loudness_bench" "$@"
