#!/usr/bin/env bash
# Builds the command line alone, as on a machine without Qt, into build-nowindow: the window
# off and Qt made unfindable, so that anything that still asks for Qt fails the configure. Then
# runs that build's whole suite (the command line, its tests and its package).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cmake -S . -B build-nowindow -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELVANE_WINDOW=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DSKELVANE_WERROR=ON
cmake --build build-nowindow
if grep -qE 'Qt6|libQt' build-nowindow/build.ninja; then
  echo "the build without the window still names Qt" >&2
  exit 1
fi
ctest --test-dir build-nowindow --output-on-failure -j "$(nproc)"
