#!/usr/bin/env bash
# The command line's batch: `quorvel normalize --peak 98 --output-dir out -j N` over a folder of WAV
# files, with 1 worker and with 8, against cat (reading the files) and cp (copying them) on the same
# files in the same run. Each figure is the best of the rounds, each round into an empty folder.
# Usage: bench/run_cli_batch_bench.sh [--program PATH] [--files N] [--mib M] [--rounds R] [--dir FOLDER]
# Without --program it builds the program in Release into build-bench beside the sources.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="" files=50 mib=20 rounds=3 base=${TMPDIR:-/tmp}
while [ $# -gt 0 ]; do
  case $1 in
  --program) program=$2; shift 2 ;;
  --files) files=$2; shift 2 ;;
  --mib) mib=$2; shift 2 ;;
  --rounds) rounds=$2; shift 2 ;;
  --dir) base=$2; shift 2 ;;
  *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$program" ]; then
  cmake -S "$here" -B "$here/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$here/build-bench" --target quorvel >/dev/null
  program="$here/build-bench/quorvel"
fi
stage=$(mktemp -d "$base/quorvel-batch-bench.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/src"
# One file of white noise at about a third of full scale, its copies with a different first sample
# each so that no two files are alike.
seconds=$((mib * 1048576 / 192000))
sox -n -r 48000 -b 16 -c 2 "$stage/src/take000.wav" synth "$seconds" whitenoise vol 0.3
for ((i = 1; i < files; i++)); do
  name=$(printf 'take%03d.wav' "$i")
  cp "$stage/src/take000.wav" "$stage/src/$name"
  printf "\\x$(printf %02x $((i % 256)))" | dd of="$stage/src/$name" bs=1 seek=44 conv=notrunc status=none
done
bytes=$(du -cb "$stage/src"/*.wav | tail -1 | cut -f1)
cat "$stage/src"/*.wav >/dev/null # into the cache, as for every run after it

best() { # best-of seconds of the command "$@", with `prepare` run before each round
  local best="" t start end
  for ((r = 0; r < rounds; r++)); do
    rm -rf "$stage/out" && mkdir "$stage/out"
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
  done
  echo "$best"
}
cat_s=$(best sh -c "cat '$stage/src'/*.wav > /dev/null")
cp_s=$(best sh -c "cp '$stage/src'/*.wav '$stage/out'/ && sync '$stage/out'")
j1_s=$(best "$program" normalize --peak 98 -j 1 --output-dir "$stage/out" "$stage/src"/*.wav)
j8_s=$(best "$program" normalize --peak 98 -j 8 --output-dir "$stage/out" "$stage/src"/*.wav)
rate() { echo "scale=1; $bytes / 1048576 / $1" | bc -l; }
printf '%d files of %d MiB (%s MiB), best of %d rounds, %d processor threads\n' "$files" "$mib" \
  "$((bytes / 1048576))" "$rounds" "$(nproc)"
printf '%-28s %8.3f s %9s MiB/s\n' "cat (read)" "$cat_s" "$(rate "$cat_s")"
printf '%-28s %8.3f s %9s MiB/s\n' "cp + sync (copy)" "$cp_s" "$(rate "$cp_s")"
printf '%-28s %8.3f s %9s MiB/s\n' "quorvel normalize -j 1" "$j1_s" "$(rate "$j1_s")"
printf '%-28s %8.3f s %9s MiB/s\n' "quorvel normalize -j 8" "$j8_s" "$(rate "$j8_s")"
printf 'speed-up of -j 8 over -j 1: %.2f; -j 8 against cp + sync: %.2f\n' "$(echo "$j1_s / $j8_s" | bc -l)" \
  "$(echo "$cp_s / $j8_s" | bc -l)"
