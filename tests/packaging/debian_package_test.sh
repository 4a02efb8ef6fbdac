#!/usr/bin/env bash
# Makes the Debian package with CPack and checks what it holds and that its dependencies were
# found by dpkg-shlibdeps from the program's libraries (Qt's among them).
# Usage: debian_package_test.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1 version=$2 id=$3
out=$(mktemp -d /tmp/quorvel-deb.XXXXXX)
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb=$(find "$out" -maxdepth 1 -name '*.deb' | head -1)
[ -n "$deb" ] || { cat "$out/cpack.log"; echo "FAIL: no package made"; exit 1; }
echo "package: $(basename "$deb")"

[ "$(dpkg-deb --field "$deb" Package)" = quorvel ] && pass "name" || fail "package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] && pass "version" || fail "package version"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6svg6 libqt6gui6 libc6 libstdc++6; do
  case ", $depends" in *", $library "*|*", $library,"*|*", $library") pass "depends on $library" ;;
    *) fail "no dependency on $library" ;; esac
done
contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
for file in ./usr/bin/quorvel ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/icons/hicolor/48x48/apps/$id.png \
            ./usr/share/man/man1/quorvel.1.gz ./usr/share/doc/quorvel/copyright; do
  grep -qxF "$file" <<< "$contents" && pass "holds $file" || fail "does not hold $file"
done
# The copyright file in the package is the one Debian's format reads: the GPL, version 3 or later.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/quorvel/copyright 2>/dev/null \
  | grep -qxF 'License: GPL-3+' && pass "copyright names the GPL-3+" || fail "copyright file without the licence"
echo "debian package: $failures failure(s)"
[ "$failures" -eq 0 ]
