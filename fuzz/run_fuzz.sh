#!/usr/bin/env bash
# Builds the fuzz targets that fuzz/CMakeLists.txt declares with clang (CMake presets "fuzz": libFuzzer
# with AddressSanitizer and UndefinedBehaviorSanitizer, and "fuzz-coverage"), runs each on a copy of its
# seed corpus (the targets side by side), then replays the grown corpus through the coverage build and
# prints the line and branch coverage of the code under test.
#
# Usage: fuzz/run_fuzz.sh [seconds per target, default 300] [target[,target...]|all, default all]
#        fuzz/run_fuzz.sh --build-only    builds the targets (warnings as errors) and runs each once
#                                         over its seed corpus, as CI does
# Environment:
#   QUORVEL_FUZZ_OUT         the work folder (grown corpora, logs, inputs that broke a rule, coverage);
#                            else a new folder under /tmp. It is kept, so that new inputs can be
#                            copied into the seed folders.
#   QUORVEL_FUZZ_JOBS        how many targets fuzz at once, one core each (default 4)
#   QUORVEL_FUZZ_KEEP_GOING  1: go on fuzzing after a broken rule (libFuzzer's fork mode) and count the
#                            inputs that broke one, by rule
#   CMAKE_BUILD_PARALLEL_LEVEL  compile jobs (default: every core)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_only=0
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
fi
seconds=${1:-300}
which=${2:-all}
jobs=${QUORVEL_FUZZ_JOBS:-4}
keep_going=${QUORVEL_FUZZ_KEEP_GOING:-0}
compile_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

if ! command -v clang++ > /dev/null 2>&1 || ! command -v llvm-cov > /dev/null 2>&1 \
  || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a > /dev/null 2>&1; then
  echo "run_fuzz: clang, libFuzzer and llvm-cov are missing: run scripts/setup.sh first" >&2
  exit 2
fi

# build <preset> [cmake options...]: configures the preset's build folder and builds the fuzz targets.
build() {
  local preset=$1
  shift
  cmake -S "$here" --preset "$preset" "$@" > /dev/null
  cmake --build "$here/build-$preset" --target quorvel_fuzz_targets --parallel "$compile_jobs"
}

if [ "$build_only" = 1 ]; then
  build fuzz -DQUORVEL_WARNINGS_AS_ERRORS=ON
else
  build fuzz
  build fuzz-coverage
fi

# One line a target: name, program, seed folder, longest input, covered sources (tab-separated).
names=() programs=() seeds=() max_lens=() covered=()
while IFS=$'\t' read -r name program seed max_len files; do
  [ -n "$name" ] || continue
  if [ "$which" != all ] && [[ ",$which," != *",$name,"* ]]; then
    continue
  fi
  names+=("$name") programs+=("$program") seeds+=("$seed") max_lens+=("$max_len") covered+=("$files")
done < "$here/build-fuzz/fuzz_targets.tsv"
if [ ${#names[@]} -eq 0 ]; then
  echo "unknown target: $which (of: $(cut -f1 "$here/build-fuzz/fuzz_targets.tsv" | tr '\n' ' ')or all)" >&2
  exit 2
fi

if [ "$build_only" = 1 ]; then
  for i in "${!names[@]}"; do
    echo "== ${names[$i]}: its seeds once"
    "${programs[$i]}" -runs=0 "${seeds[$i]}" 2>&1 | tail -1
  done
  exit 0
fi

out=${QUORVEL_FUZZ_OUT:-$(mktemp -d /tmp/quorvel-fuzz.XXXXXX)}
mkdir -p "$out"
for name in "${names[@]}"; do
  mkdir -p "$out/${name}_corpus"
done
for i in "${!names[@]}"; do
  cp -n "${seeds[$i]}/"* "$out/${names[$i]}_corpus/"
done

mode=()
[ "$keep_going" = 1 ] && mode=(-fork=1 -ignore_crashes=1)
declare -A name_of # of each running fuzzer's process
running=0
failed=0
finish() { # waits for one fuzzer to end
  local done_pid
  wait -n -p done_pid || {
    echo "FUZZER FOUND A FAULT in ${name_of[$done_pid]}: see $out/${name_of[$done_pid]}_fuzz.log"
    failed=1
  }
  running=$((running - 1))
}
for i in "${!names[@]}"; do
  name=${names[$i]}
  while [ "$running" -ge "$jobs" ]; do finish; done
  echo "fuzzing $name for $seconds s (log: $out/${name}_fuzz.log)"
  "${programs[$i]}" "${mode[@]}" -max_total_time="$seconds" -timeout=5 -max_len="${max_lens[$i]}" \
    -print_final_stats=1 -artifact_prefix="$out/${name}_" "$out/${name}_corpus" > "$out/${name}_fuzz.log" 2>&1 &
  name_of[$!]=$name
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do finish; done

for i in "${!names[@]}"; do
  name=${names[$i]}
  log=$out/${name}_fuzz.log
  # The last status line carries the fuzzer's counters: runs so far, cov (code edges reached), ft
  # (features); in fork mode also the crashes.
  echo "== $name: last status: $(grep -E '^#[0-9]+' "$log" | tail -1)"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" || true
  echo "corpus: $(ls "$out/${name}_corpus" | wc -l) inputs in $out/${name}_corpus"
  # Every kept input that broke a rule, replayed once to say which rule; inputs that ran too long or
  # took too much memory are counted by their names (replaying them would take as long again).
  shopt -s nullglob
  broken=("$out/${name}_"crash-*)
  slow=("$out/${name}_"timeout-*)
  large=("$out/${name}_"oom-*)
  shopt -u nullglob
  [ ${#slow[@]} -eq 0 ] || echo "inputs that ran longer than 5 s: ${#slow[@]}"
  [ ${#large[@]} -eq 0 ] || echo "inputs that ran out of memory: ${#large[@]}"
  if [ ${#broken[@]} -gt 0 ]; then
    echo "inputs that broke a rule: ${#broken[@]}"
    for input in "${broken[@]}"; do
      { "${programs[$i]}" -timeout=5 "$input" 2>&1 || true; } \
        | grep -m1 -oE 'broken rule: .*|ERROR: [A-Za-z]+Sanitizer: [a-z-]+' || echo "another fault"
    done | sort | uniq -c
  fi
  # Coverage of the grown corpus, replayed without the sanitizers.
  coverage_program=$here/build-fuzz-coverage/fuzz/${name}_fuzz
  # An input that breaks a rule ends the replay before its profile is written: then each input is
  # replayed on its own, into a profile of its own.
  rm -f "$out/${name}"*.profraw
  if ! LLVM_PROFILE_FILE="$out/${name}.profraw" "$coverage_program" -runs=0 "$out/${name}_corpus" \
    > "$out/${name}_coverage.log" 2>&1; then
    for input in "$out/${name}_corpus/"*; do
      LLVM_PROFILE_FILE="$out/${name}-%p.profraw" "$coverage_program" "$input" >> "$out/${name}_coverage.log" 2>&1 || true
    done
  fi
  llvm-profdata merge -sparse "$out/${name}"*.profraw -o "$out/${name}.profdata"
  # shellcheck disable=SC2086 # the covered sources are a list
  llvm-cov report "$coverage_program" -instr-profile="$out/${name}.profdata" ${covered[$i]}
done
echo "Work folder: $out (copy inputs worth keeping into the seed folders)."
exit $failed
