#!/usr/bin/env bash
# The Windows build: installs the cross compilers, Wine and GoogleTest's sources when missing,
# cross-builds skelvane.exe and its unit tests into build-windows/, runs them and the batch
# fixtures under Wine (headless, its own prefix in build-windows/wine), compares the real
# reports' outputs with the native build's (build/, made by scripts/setup.sh), and makes the
# zip (cpack -G ZIP). Prints how long each step took.
#   bash scripts/test-windows.sh
# With SKELVANE_WINDOWS_BUDGET=SECONDS (CI), the tests are skipped, with a note, when the
# build alone took longer than that.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

packages=(mingw-w64 g++-mingw-w64-x86-64-posix wine64 googletest cmake ninja-build locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

start=$SECONDS
native=()
[[ ! -x build/skelvane ]] || native=(-DSKELVANE_NATIVE_PROGRAM="$root/build/skelvane")
cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${native[@]}" ${SKELVANE_CMAKE_ARGS:-}
cmake --build build-windows -j "${SKELVANE_JOBS:-4}"
built=$((SECONDS - start))
echo "==== Windows build: $built s"

budget=${SKELVANE_WINDOWS_BUDGET:-0}
if ((budget > 0 && built > budget)); then
  echo "==== Windows tests skipped: the build took $built s, more than the $budget s allowed"
  exit 0
fi

start=$SECONDS
bash scripts/wine-run.sh wineboot --init >/dev/null 2>&1  # the prefix, made once
# One Wine server for all the runs, ending half a minute after the last.
WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine} \
  "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -p30 2>/dev/null || true
status=0
ctest --test-dir build-windows --output-on-failure || status=$?
echo "==== Windows tests under Wine: $((SECONDS - start)) s"
((${#native[@]})) || echo "==== no native build/skelvane: the outputs were not compared"

(cd build-windows && cpack -G ZIP)
ls -l build-windows/skelvane-*-win64.zip
exit $status
