#!/usr/bin/env bash
# The documents that describe the program outside it say what it does now and under which licence:
# the manual page, the software-centre description, the menu entry and the Debian package's
# description name the size budget, its containers and its ffmpeg command line, the normalizer's
# formats and the program's own command line; the manual page's FILES section names every settings
# file the program's sources name; the licence is the GPL, version 3 or later, wherever it is stated.
# Usage: documents_test.sh SOURCE_DIR BUILD_DIR APP_ID
set -euo pipefail
source_dir=$1 build=$2 id=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The manual page as text (its macros and escapes left as they are do not hide the words).
manual=$(sed -e 's/\\-/-/g' -e 's/\\(bu//g' "$build/packaging/quorvel.1")
metainfo=$(cat "$build/packaging/$id.metainfo.xml")
menu_entry=$(grep -E '^(Comment|Keywords)=' "$source_dir/packaging/quorvel.desktop")
package=$(sed -n '/^set(CPACK_DEBIAN_PACKAGE_DESCRIPTION /,/")$/p' "$build/CPackConfig.cmake")
[ -n "$package" ] || fail "no package description in CPackConfig.cmake"

# check <document> <its text> <words...>: the document holds each word (in any letter case).
check() {
  local name=$1 text=$2
  shift 2
  for word in "$@"; do
    if grep -qiF -- "$word" <<< "$text"; then pass "$name names $word"; else fail "$name does not name $word"; fi
  done
}
whole=("size budget" MKV MP4 M2TS AVI ffmpeg "audio tracks" WAV 32-bit float RF64 "command line" JSON)
check "manual page" "$manual" "${whole[@]}"
check "software-centre description" "$metainfo" "${whole[@]}"
check "package description" "$package" "${whole[@]}"
check "menu entry" "$menu_entry" "size budget" MKV MP4 ffmpeg WAV

# Every settings file: each "<name>.ini" the program's sources spell out.
files_section=$(sed -n '/^\.SH FILES/,/^\.SH /p' "$build/packaging/quorvel.1")
settings_files=$(cd "$source_dir" && grep -rhoE '"[A-Za-z0-9_]+\.ini"' --include='*.cpp' --include='*.h' \
  platform core toolkit calc wav shell $(ls -d media cli 2>/dev/null) | tr -d '"' | sort -u)
[ -n "$settings_files" ] || fail "no settings file found in the sources"
for file in $settings_files; do
  if grep -qF ".I $file" <<< "$files_section"; then pass "FILES names $file"; else fail "FILES does not name $file"; fi
done

# The licence.
if cmp -s "$source_dir/COPYING" /usr/share/common-licenses/GPL-3; then pass "COPYING is the GPL-3 text"
else fail "COPYING is not the GPL-3 text"; fi
grep -qF '<project_license>GPL-3.0-or-later</project_license>' <<< "$metainfo" && pass "metainfo licence" \
  || fail "the metainfo gives another licence"
grep -qxF 'License: GPL-3+' "$build/packaging/copyright" && pass "Debian copyright file" \
  || fail "the Debian copyright file gives another licence"
check "manual page" "$manual" "General Public License"

echo "documents: $failures failure(s)"
[ "$failures" -eq 0 ]
