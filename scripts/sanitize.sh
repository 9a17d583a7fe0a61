#!/usr/bin/env bash
# Builds the whole test suite with the address and undefined-behaviour sanitizers into
# build-asan and runs it there: the unit tests, the window tests (offscreen), the end-to-end
# fixtures and the kill tests, all on the sanitized program.
# Needs the packages that scripts/setup.sh installs (the README's test command runs it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKELVANE_SANITIZE=ON
cmake --build build-asan

# A finding ends the process that made it, so that its test fails; a leak is a finding too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
