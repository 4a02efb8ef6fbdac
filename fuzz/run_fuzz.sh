#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), runs
# each on a copy of its seed corpus (the targets side by side), then replays the grown corpus through a
# coverage build and prints the line and branch coverage of the code under test.
#
# Usage: fuzz/run_fuzz.sh [seconds per target, default 300] [wav|settings|all, default all]
# The work folder (binaries, grown corpora, logs, coverage) is $QUORVEL_FUZZ_OUT, else a new folder
# under /tmp; it is kept, so that new inputs can be copied into the seed corpora.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-300}
which=${2:-all}
case "$which" in wav | settings | all) ;; *) echo "unknown target: $which (wav, settings or all)" >&2; exit 2 ;; esac

if ! command -v clang++ > /dev/null 2>&1 || ! command -v llvm-cov > /dev/null 2>&1 \
  || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a > /dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update && $sudo apt-get install -y --no-install-recommends clang libclang-rt-dev llvm
fi

out=${QUORVEL_FUZZ_OUT:-$(mktemp -d /tmp/quorvel-fuzz.XXXXXX)}
mkdir -p "$out"

# Per target: its sources (the entry point first), its seed folder, the longest input tried, and the
# files whose coverage is reported.
sources_wav="fuzz/wav_fuzz_main.cpp fuzz/wav_fuzz_target.cpp wav/wav_reader.cpp wav/sample_formats.cpp
  wav/samples_pcm8.cpp wav/samples_pcm16.cpp wav/samples_pcm24.cpp wav/samples_pcm32.cpp wav/samples_float.cpp
  wav/peak_scan.cpp wav/pass_progress.cpp platform/binary_file.cpp platform/system_error_text.cpp core/convert.cpp"
seeds_wav=fuzz/corpus
max_len_wav=200000
covered_wav="wav/wav_reader.cpp wav/sample_formats.cpp wav/peak_scan.cpp"
sources_settings="fuzz/settings_fuzz_main.cpp fuzz/settings_fuzz_target.cpp core/settings.cpp core/convert.cpp
  platform/file_io.cpp platform/system_error_text.cpp"
seeds_settings=fuzz/settings_corpus
max_len_settings=16384
covered_settings="core/settings.cpp core/convert.cpp"

targets=(wav settings)
[ "$which" = all ] || targets=("$which")

build() { # name flags... : compiles the target's sources into $out/<name>
  local name=$1 output=$2
  shift 2
  local list="sources_$name"
  (cd "$here" && clang++ -std=c++20 -O1 -g -I. -Ifuzz "$@" ${!list} -o "$output")
}

for name in "${targets[@]}"; do
  build "$name" "$out/${name}_fuzz" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  build "$name" "$out/${name}_coverage" -fsanitize=fuzzer -fprofile-instr-generate -fcoverage-mapping
  seeds="seeds_$name"
  mkdir -p "$out/${name}_corpus"
  cp -n "$here/${!seeds}/"* "$out/${name}_corpus/"
done

pids=()
for name in "${targets[@]}"; do
  max_len="max_len_$name"
  echo "fuzzing $name for $seconds s (log: $out/${name}_fuzz.log)"
  "$out/${name}_fuzz" -max_total_time="$seconds" -timeout=5 -max_len="${!max_len}" -print_final_stats=1 \
    -artifact_prefix="$out/${name}_" "$out/${name}_corpus" > "$out/${name}_fuzz.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "FUZZER FOUND A FAULT in ${targets[$i]}: see $out/${targets[$i]}_fuzz.log and $out/${targets[$i]}_crash-*"
    failed=1
  fi
done

for name in "${targets[@]}"; do
  log=$out/${name}_fuzz.log
  # The last status line carries the fuzzer's own counters: cov (code edges reached), ft (features).
  echo "== $name: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1); last status: $(grep -E '^#[0-9]+' "$log" | tail -1)"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" || true
  echo "corpus: $(ls "$out/${name}_corpus" | wc -l) inputs in $out/${name}_corpus"
  # Coverage of the grown corpus, replayed without the sanitizers.
  LLVM_PROFILE_FILE="$out/${name}.profraw" "$out/${name}_coverage" -runs=0 "$out/${name}_corpus" \
    > "$out/${name}_coverage.log" 2>&1
  llvm-profdata merge -sparse "$out/${name}.profraw" -o "$out/${name}.profdata"
  covered="covered_$name"
  (cd "$here" && llvm-cov report "$out/${name}_coverage" -instr-profile="$out/${name}.profdata" ${!covered})
done
echo "Work folder: $out (copy inputs worth keeping into the seed folders)."
exit $failed
