#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building Quorvel, then configures and builds it.
# Usage: scripts/setup.sh [build-dir [cmake options...]]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
shift || true

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl1-mesa-dev fonts-dejavu-core
          libgtest-dev libbenchmark-dev locales xvfb xauth desktop-file-utils appstream)
# The size budget's check against real encodes (bench/run_budget_check.sh).
packages+=(ffmpeg mkvtoolnix)
# The WAV tests read files that sox and ffmpeg write as the tests run.
packages+=(sox)
# The Debian package test: CPack's DEB generator runs file(1) on what it packs.
packages+=(file)
# The command line: its argument parser and JSON library.
packages+=(libcli11-dev nlohmann-json3-dev)
# The media layer reads movies through FFmpeg's libraries.
packages+=(libavformat-dev libavcodec-dev libavutil-dev libswresample-dev)
# The loudness tests take libebur128 as a second opinion; CI checks the formatting with clang-format;
# the terminal tests drive the command line in tmux; the GPL text comes from base-files.
packages+=(libebur128-dev clang-format tmux)
# The fuzz targets: clang with libFuzzer and its sanitizers, llvm-cov for their coverage.
packages+=(clang libclang-rt-14-dev llvm)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests also run the program in a German locale (decimal comma): generate it when it is missing.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  $sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

cmake -S "$here" -B "$build" -G Ninja "$@"
cmake --build "$build" --parallel "$(nproc)"
