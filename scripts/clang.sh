#!/usr/bin/env bash
# Builds everything (the program, the window and every test) with clang, warnings as errors,
# into build-clang. One configuration, Release, where the optimizer's warnings show as well.
# Needs clang-14 besides the packages that scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 \
  -DSKELVANE_WERROR=ON
cmake --build build-clang
