#!/usr/bin/env bash
# Cross-builds everything without Qt (platform, core, the calculators' logic, the WAV engine and their
# tests) for 64-bit Windows with mingw-w64 and runs the tests under Wine, in a Wine prefix of its own
# in a temporary folder. Installs what is missing first, as setup.sh does.
# Usage: scripts/windows-tests.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build-windows}

# googletest: the sources of GoogleTest, compiled here with the cross compiler.
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Debian's wine64 package keeps its loader outside the search path; the wine package adds wrappers.
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

# The preset "windows-cross" (CMakePresets.json), into the given folder.
cmake -S "$here" --preset windows-cross -B "$build" -DQUORVEL_WARNINGS_AS_ERRORS=ON -DQUORVEL_WINE="$wine"
cmake --build "$build" --parallel "$(nproc)"

# A prefix of its own, quiet: no debug channels, no offer to install Mono or Gecko, no display.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-wine-XXXXXX")
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

if ! timeout 300 "$wine" wineboot --init >"$WINEPREFIX.log" 2>&1; then
  echo "windows-tests: Wine cannot start ($wine wineboot failed); its output:" >&2
  cat "$WINEPREFIX.log" >&2
  rm -f "$WINEPREFIX.log"
  exit 1
fi
rm -f "$WINEPREFIX.log"

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
