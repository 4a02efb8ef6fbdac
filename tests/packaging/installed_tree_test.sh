#!/usr/bin/env bash
# Installs the build into a staging folder as a package does (DESTDIR) and checks the tree as a
# desktop sees it: the menu entry and the software-centre description pass their validators, the
# icon is there as a drawing and at every fixed size, the manual page and the version answer. Then
# the installed program, made read-only, is started as a user who cannot write it, and must keep its
# settings in that user's configuration folder, as a bare copy in a read-only folder must; a bare
# copy in a folder its user can write keeps them beside itself.
# Usage: installed_tree_test.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 id=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

stage=$(mktemp -d /tmp/quorvel-install.XXXXXX)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  chmod -R u+w "$stage" 2>/dev/null || true
  rm -rf "$stage"
}
trap cleanup EXIT
chmod 755 "$stage"

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr > "$stage/install.log"
tree=$stage/root/usr

if desktop-file-validate "$tree/share/applications/$id.desktop"; then pass "desktop file valid"; else fail "desktop file"; fi
if appstreamcli validate --no-net "$tree/share/metainfo/$id.metainfo.xml"; then pass "metainfo valid"
else fail "metainfo"; fi
grep -q "^Icon=$id\$" "$tree/share/applications/$id.desktop" || fail "the menu entry names another icon"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }
for size in 16 22 24 32 48 64 128 256; do
  picture=$tree/share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ -f "$picture" ] && [ "$(png_size "$picture")" = "${size}x${size}" ]; then pass "icon ${size}x${size}"
  else fail "icon ${size}x${size} missing or of another size"; fi
done
[ -f "$tree/share/icons/hicolor/scalable/apps/$id.svg" ] && pass "icon drawing" || fail "no scalable icon"
if zcat "$tree/share/man/man1/quorvel.1.gz" | grep -q '^\.TH QUORVEL 1'; then pass "manual page"; else fail "manual page"; fi
if zcat "$tree/share/man/man1/quorvel.1.gz" | grep -q '^\.SS normalize'; then pass "manual page: subcommands"
else fail "manual page without the subcommands"; fi
if grep -q 'complete -F _quorvel quorvel' "$tree/share/bash-completion/completions/quorvel" 2>/dev/null; then
  pass "bash completion"
else fail "no bash completion in share/bash-completion/completions"; fi

answer=$("$tree/bin/quorvel" --version)
[ "$answer" = "Quorvel $version" ] && pass "--version: $answer" || fail "--version printed '$answer'"
"$tree/bin/quorvel" --help | grep -q -- '--version' && pass "--help" || fail "--help"
if QT_QPA_PLATFORM=offscreen "$tree/bin/quorvel" --no-such-option 2>/dev/null; then fail "an unknown option was accepted"; else pass "unknown option refused"; fi

# Runs the program at $1 as a user who is not root (root writes anywhere) with its configuration
# folder $2, until its settings file appears in $3 or 120 seconds pass (a loaded CI machine starts it
# slowly); then stops it.
if [ "$(id -u)" -eq 0 ]; then as_user=(runuser -u nobody --); else as_user=(); fi
run_until_saved() {
  local program=$1 config=$2 expected=$3
  "${as_user[@]}" env XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config/runtime" QT_QPA_PLATFORM=offscreen \
    "$program" > "$stage/run.log" 2>&1 &
  pid=$!
  for _ in $(seq 1200); do
    [ -f "$expected" ] && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
fresh_config() {
  local config
  config=$(mktemp -d "$stage/config.XXXXXX")
  mkdir -m 700 "$config/runtime"
  [ "${#as_user[@]}" -eq 0 ] || chown -R nobody "$config"
  echo "$config"
}
lines() { awk 'END { print NR }' "$1"; }

chmod -R a-w "$stage/root"
config=$(fresh_config)
run_until_saved "$tree/bin/quorvel" "$config" "$config/Quorvel/Quorvel.ini"
if [ -f "$config/Quorvel/Quorvel.ini" ] && [ "$(lines "$config/Quorvel/Quorvel.ini")" = 42 ]; then
  pass "read-only installed program: settings in the configuration folder"
else fail "read-only installed program kept no settings in $config/Quorvel"; cat "$stage/run.log"; fi
[ ! -e "$tree/bin/Quorvel.ini" ] || fail "a settings file appeared in the installed bin folder"

mkdir -p "$stage/copy/readonly" "$stage/copy/writable"
cp "$build/quorvel" "$stage/copy/readonly/"
cp "$build/quorvel" "$stage/copy/writable/"
chmod 555 "$stage/copy/readonly"
chmod 777 "$stage/copy/writable"
config=$(fresh_config)
run_until_saved "$stage/copy/readonly/quorvel" "$config" "$config/Quorvel/Quorvel.ini"
[ -f "$config/Quorvel/Quorvel.ini" ] && pass "read-only copy: settings in the configuration folder" \
  || { fail "read-only copy kept no settings in $config/Quorvel"; cat "$stage/run.log"; }
config=$(fresh_config)
run_until_saved "$stage/copy/writable/quorvel" "$config" "$stage/copy/writable/Quorvel.ini"
[ -f "$stage/copy/writable/Quorvel.ini" ] && [ ! -e "$config/Quorvel" ] \
  && pass "writable copy: settings beside the program" \
  || { fail "writable copy did not keep its settings beside itself"; cat "$stage/run.log"; }

echo "installed tree: $failures failure(s)"
[ "$failures" -eq 0 ]
