#!/usr/bin/env bash
# Builds the WAV reader's fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it on a copy of the seed corpus. Usage: fuzz/run_fuzz.sh [seconds, default 300]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-300}
if ! command -v clang++ > /dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a > /dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update && $sudo apt-get install -y --no-install-recommends clang libclang-rt-dev
fi
out=$(mktemp -d)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here" -I"$here/fuzz" "$here/fuzz/wav_fuzz_main.cpp" "$here/fuzz/wav_fuzz_target.cpp" \
  "$here/wav/wav_reader.cpp" "$here/platform/binary_file.cpp" "$here/core/convert.cpp" -o "$out/wav_fuzz"
mkdir -p "$out/corpus"
cp "$here/fuzz/corpus/"* "$out/corpus/"
"$out/wav_fuzz" -max_total_time="$seconds" -timeout=5 -max_len=200000 "$out/corpus"
echo "New inputs are in $out/corpus; copy interesting ones into fuzz/corpus/."
