#!/usr/bin/env bash
# The command line as a real process: without a display a bad line exits 2 with one line; the
# budget's example and its exit 3; run from a folder it cannot write and in the German locale the
# JSON keeps its periods; SIGINT during a batch leaves no temporary file and no output half written
# (in a target folder and in place; SIGTERM too); the progress bar shows in a terminal (tmux) and not in a pipe.
# Usage: cli_process_test.sh PROGRAM
set -u
program=$(readlink -f "$1")
stage=$(mktemp -d /tmp/quorvel-cli-process.XXXXXX)
socket="quorvel-cli-test-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  chmod -R u+w "$stage" 2>/dev/null
  rm -rf "$stage"
}
trap cleanup EXIT
failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

# --- Usage errors without a display --------------------------------------------------------------
while IFS= read -r line; do
  # shellcheck disable=SC2086
  "${no_display[@]}" "$program" $line >"$stage/usage.out" 2>"$stage/usage.err"
  code=$?
  lines=$(wc -l <"$stage/usage.err")
  if [ "$code" -eq 2 ] && [ ! -s "$stage/usage.out" ] && [ "$lines" -eq 1 ]; then
    pass "'$line' exits 2: $(cat "$stage/usage.err")"
  else
    fail "'$line' exited $code with $lines lines: $(cat "$stage/usage.err" "$stage/usage.out")"
  fi
done <<'LINES'
--nonsense
nonsense
budget --fps abc
budget --fps
budget --parts=1.5
normalize --peak 98 a.wav
info
LINES
if "${no_display[@]}" "$program" --help | grep -q "130  interrupted"; then pass "--help without a display"
else fail "--help without a display"; fi
# The windows without a display: one line saying so, instead of Qt's abort.
"${no_display[@]}" "$program" >"$stage/windows.out" 2>"$stage/windows.err"
code=$?
if [ "$code" -eq 2 ] && [ "$(wc -l <"$stage/windows.err")" -eq 1 ] && grep -q "no display" "$stage/windows.err"; then
  pass "the windows without a display: exit 2, one line"
else fail "the windows without a display exited $code: $(cat "$stage/windows.err")"; fi

# --- The budget's example --------------------------------------------------------------------------
example=(budget --target dvd5 --time 1:40:00 --container mkv --audio aac:128 --json)
if "${no_display[@]}" "$program" "${example[@]}" >"$stage/budget.json" &&
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if d["schema"]==1 and d["fits"] and isinstance(d["video_kbps"],int) else 1)' "$stage/budget.json"; then
  pass "the budget example fits"
else fail "the budget example: $(cat "$stage/budget.json")"; fi
"${no_display[@]}" "$program" budget --target upload8 --audio ac3:640 --json >"$stage/nofit.json" 2>"$stage/nofit.err"
code=$?
if [ "$code" -eq 3 ] && grep -q '"fits": false' "$stage/nofit.json" && grep -q '"video_kbps": null' "$stage/nofit.json" &&
  grep -q "does not fit" "$stage/nofit.err"; then
  pass "audio alone too large: exit 3"
else fail "audio alone too large: exit $code $(cat "$stage/nofit.err")"; fi

# --- A folder without write access, the German locale ----------------------------------------------
mkdir -p "$stage/readonly"
sox -n -r 44100 -b 16 -c 2 "$stage/readonly/tone.wav" synth 2 sine 440 vol 0.25
chmod 755 "$stage"
chmod 555 "$stage/readonly"
if [ "$(id -u)" -eq 0 ]; then as_user=(runuser -u nobody --); else as_user=(); fi
(cd "$stage/readonly" && "${as_user[@]}" env -u DISPLAY LC_ALL=de_DE.UTF-8 "$program" budget --fps 23.976 --json) \
  >"$stage/de.json" 2>"$stage/de.err"
code=$?
if [ "$code" -eq 0 ] && grep -Eq '"bits_per_pixel": [0-9]+\.[0-9]+' "$stage/de.json" &&
  ! grep -Eq '[0-9],[0-9]' "$stage/de.json"; then
  pass "German locale, read-only folder: budget JSON with periods"
else fail "German budget JSON (exit $code): $(cat "$stage/de.json" "$stage/de.err")"; fi
(cd "$stage/readonly" && "${as_user[@]}" env -u DISPLAY LC_ALL=de_DE.UTF-8 "$program" info --peaks --json tone.wav) \
  >"$stage/info.json" 2>"$stage/info.err"
code=$?
if [ "$code" -eq 0 ] && grep -Eq '"peak_dbfs": -[0-9]+\.[0-9]+' "$stage/info.json" &&
  grep -Eq '"duration_seconds": 2,' "$stage/info.json"; then
  pass "German locale, read-only folder: info JSON with periods"
else fail "German info JSON (exit $code): $(cat "$stage/info.json" "$stage/info.err")"; fi
chmod 755 "$stage/readonly"

# --- The normalizer window's saved tolerance is the command line's default ------------------------------
# A copy of the program in a folder of its own keeps Quorvel.ini beside itself: started with its
# windows once, it writes the defaults; the tolerance (line 34) is then set to 20 %.
mkdir -p "$stage/copy"
cp "$program" "$stage/copy/quorvel"
QT_QPA_PLATFORM=offscreen "$stage/copy/quorvel" >/dev/null 2>&1 &
windows=$!
for _ in $(seq 1 1200); do [ -s "$stage/copy/Quorvel.ini" ] && break; sleep 0.1; done
kill "$windows" 2>/dev/null
wait "$windows" 2>/dev/null
if [ "$(wc -l <"$stage/copy/Quorvel.ini")" -eq 42 ]; then
  sed -i '34s/^[^\r]*/20/' "$stage/copy/Quorvel.ini"
  sox -n -r 44100 -b 16 -c 2 "$stage/near.wav" synth 1 sine 440 vol 0.87
  "$stage/copy/quorvel" normalize --json --peak 98 -o "$stage/near-out.wav" "$stage/near.wav" >"$stage/near.json"
  if grep -q '"tolerance_percent": 20' "$stage/near.json" && grep -q '"status": "not_required"' "$stage/near.json"; then
    pass "the window's saved tolerance (20 %) is the default"
  else fail "the saved tolerance was not used: $(cat "$stage/near.json")"; fi
  "$stage/copy/quorvel" normalize --json --peak 98 --tolerance 5 -o "$stage/near-out.wav" "$stage/near.wav" \
    >"$stage/near.json"
  grep -q '"status": "normalized"' "$stage/near.json" && pass "--tolerance wins over the saved one" ||
    fail "--tolerance 5: $(cat "$stage/near.json")"
else fail "the windows wrote no settings file in $stage/copy"; fi

# --- SIGINT during a batch -------------------------------------------------------------------------
# Files long enough that every pass reaches check points (one every half second at most).
mkdir -p "$stage/src" "$stage/ref"
sox -n -r 48000 -b 16 -c 2 "$stage/src/take1.wav" synth 2200 whitenoise vol 0.3
for i in 2 3; do cp "$stage/src/take1.wav" "$stage/src/take$i.wav"; done
"$program" normalize --peak 98 -o "$stage/ref/take.wav" "$stage/src/take1.wav" >/dev/null || fail "reference run"

# Starts the batch, waits until a pass writes (a file other than the takes shows: a temporary
# one), sends SIGINT, waits.
interrupt_batch() {
  local signal=$1 folder=$2
  shift 2
  "$program" normalize --json --peak 98 -j 3 "$@" >"$stage/interrupted.json" 2>"$stage/interrupted.err" &
  local pid=$!
  local waited=0
  until ls "$folder" 2>/dev/null | grep -Evq '^take[0-9]\.wav$' || [ $waited -ge 600 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
  kill "-$signal" "$pid"
  wait "$pid"
  echo $?
}

check_folder() {
  local folder=$1 what=$2
  # Anything but the takes themselves is a temporary file left behind.
  if ls "$folder" | grep -Evq '^take[0-9]\.wav$'; then fail "$what: a temporary file is left: $(ls "$folder")"; fi
  for f in "$folder"/*.wav; do
    [ -e "$f" ] || continue
    if ! cmp -s "$f" "$stage/ref/take.wav" && ! cmp -s "$f" "$stage/src/take1.wav"; then
      fail "$what: $(basename "$f") is half written"
    fi
  done
}

mkdir -p "$stage/out"
code=$(interrupt_batch INT "$stage/out" --output-dir "$stage/out" "$stage/src"/take*.wav)
interrupted=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["summary"]["interrupted"])' "$stage/interrupted.json" 2>/dev/null)
if [ "$code" -eq 130 ] && [ "${interrupted:-0}" -ge 1 ]; then
  pass "SIGINT into a folder: exit 130, $interrupted interrupted"
else fail "SIGINT into a folder: exit $code, interrupted ${interrupted:-?}: $(cat "$stage/interrupted.err")"; fi
check_folder "$stage/out" "SIGINT into a folder"
for f in "$stage/out"/*.wav; do
  [ -e "$f" ] && ! cmp -s "$f" "$stage/ref/take.wav" && fail "an output in the folder is not the whole output"
done

mkdir -p "$stage/inplace"
for i in 1 2 3; do cp "$stage/src/take1.wav" "$stage/inplace/take$i.wav"; done
code=$(interrupt_batch INT "$stage/inplace" --in-place "$stage/inplace"/take*.wav)
interrupted=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["summary"]["interrupted"])' "$stage/interrupted.json" 2>/dev/null)
if [ "$code" -eq 130 ] && [ "${interrupted:-0}" -ge 1 ]; then
  pass "SIGINT in place: exit 130, $interrupted interrupted"
else fail "SIGINT in place: exit $code, interrupted ${interrupted:-?}"; fi
check_folder "$stage/inplace" "SIGINT in place"
[ "$(ls "$stage/inplace" | wc -l)" -eq 3 ] || fail "in place: other files than the three: $(ls "$stage/inplace")"
grep -q "interrupted" "$stage/interrupted.err" && pass "SIGINT says so on standard error"

rm -rf "$stage/inplace" && mkdir -p "$stage/inplace"
for i in 1 2 3; do cp "$stage/src/take1.wav" "$stage/inplace/take$i.wav"; done
code=$(interrupt_batch TERM "$stage/inplace" --in-place "$stage/inplace"/take*.wav)
if [ "$code" -eq 130 ]; then pass "SIGTERM in place: exit 130"; else fail "SIGTERM in place: exit $code"; fi
check_folder "$stage/inplace" "SIGTERM in place"

# --- The progress bar: in a terminal, not in a pipe ------------------------------------------------
rm -rf "$stage/out"
command="'$program' normalize --peak 98 -j 1 --output-dir '$stage/out' '$stage/src/take1.wav' '$stage/src/take2.wav' '$stage/src/take3.wav'; echo exit=\$?; sleep 60"
tmux -L "$socket" new-session -d -x 100 -y 20 "$command"
seen_bar=""
for _ in $(seq 1 400); do
  screen=$(tmux -L "$socket" capture-pane -p)
  # A bar that has counted bytes: files, megabytes, the rate and the time left.
  if echo "$screen" | grep -Eq '^\[[#.]+\] [0-9]/3 files  [0-9]+\.[0-9]/[0-9.]+ MB  [1-9][0-9]*\.[0-9] MB/s  [0-9]+:[0-9]{2} left'; then
    seen_bar=$(echo "$screen" | grep -E '^\[[#.]+\]')
    break
  fi
  echo "$screen" | grep -q "exit=" && break
  sleep 0.05
done
if [ -n "$seen_bar" ]; then pass "the bar in a terminal: $seen_bar"; else fail "no bar in the terminal: $screen"; fi
for _ in $(seq 1 600); do
  screen=$(tmux -L "$socket" capture-pane -p)
  echo "$screen" | grep -q "exit=" && break
  sleep 0.05
done
if echo "$screen" | grep -q "exit=0" && echo "$screen" | grep -q "^3 files: 3 normalized" &&
  ! echo "$screen" | grep -Eq '^\[[#.]+\]'; then
  pass "the bar is gone at the end, the lines and the summary stay"
else fail "the terminal at the end: $screen"; fi
tmux -L "$socket" kill-server >/dev/null 2>&1

rm -rf "$stage/out"
"$program" normalize --peak 98 -j 1 --output-dir "$stage/out" "$stage/src/take1.wav" "$stage/src/take2.wav" \
  >"$stage/pipe.out" 2>"$stage/pipe.err"
if [ ! -s "$stage/pipe.err" ] && [ "$(wc -l <"$stage/pipe.out")" -eq 3 ]; then pass "no bar in a pipe"
else fail "a pipe got: $(od -c "$stage/pipe.err" | head -3)"; fi

[ "$failures" -eq 0 ] && echo "all passed" || echo "$failures failed"
[ "$failures" -eq 0 ]
