#!/usr/bin/env bash
# Builds Skelvane and runs the whole test suite.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ctest --test-dir build --output-on-failure -j "$(nproc)"
