#!/usr/bin/env bash
# Installs the Debian packages that building and testing Skelvane need, when any is missing,
# then configures and builds into build/. Sourced by example.sh and test.sh.
set -euo pipefail

# The last six check the Debian packages (src/PackageTest.sh); gio and update-mime-database
# type files by the package's file type.
packages=(build-essential cmake ninja-build libgtest-dev qt6-base-dev zlib1g-dev
          nlohmann-json3-dev file desktop-file-utils appstream lintian libglib2.0-bin
          shared-mime-info)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${SKELVANE_CMAKE_ARGS:-}
cmake --build build
