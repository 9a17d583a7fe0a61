#!/usr/bin/env bash
# Builds Skelvane and converts the bundled example; prints the log and the script.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
./build/skelvane --batch --home examples examples/BOARD.NET
echo
echo "--- build/BOARD.SCR ---"
tr -d '\r' < build/BOARD.SCR
