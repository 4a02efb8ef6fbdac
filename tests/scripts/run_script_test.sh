#!/usr/bin/env bash
# scripts/run.sh started without a display says so and how to run headless, before it installs or
# builds anything, instead of starting the program for Qt to abort. The script runs from a copy of the
# project's scripts folder in which set-up only leaves a mark, beside the real program.
# Usage: run_script_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1 program=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

tree=$(mktemp -d /tmp/quorvel-run.XXXXXX)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/build"
cp "$source_dir/scripts/run.sh" "$tree/scripts/"
printf '#!/usr/bin/env bash\ntouch "%s/set-up ran"\n' "$tree" > "$tree/scripts/setup.sh"
chmod +x "$tree/scripts/setup.sh"
ln -s "$program" "$tree/build/quorvel"

status=0
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$tree/scripts/run.sh" 2>&1) || status=$?
echo "$output"
[ "$status" -eq 1 ] && pass "ends with status 1" || fail "ended with status $status"
for hint in "there is no display" "xvfb-run -a bash scripts/run.sh" "QT_QPA_PLATFORM=offscreen bash scripts/run.sh" \
  "build/quorvel --help" "bash scripts/test.sh"; do
  grep -qF -- "$hint" <<< "$output" && pass "says: $hint" || fail "does not say: $hint"
done
[ ! -e "$tree/set-up ran" ] && pass "nothing installed or built" || fail "set-up ran without a display"

echo "run script: $failures failure(s)"
[ "$failures" -eq 0 ]
