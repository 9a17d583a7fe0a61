#!/usr/bin/env bash
# Builds the Debian packages skelvane and skelvane-window as Debian builds its own: the compiler
# and linker flags of dpkg-buildflags with every hardening feature, installed under /usr. Builds
# into build-deb, checks the packages (src/PackageTest.sh, lintian included) and leaves them in
# build-deb/. Needs the packages that scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" ${SKELVANE_CMAKE_ARGS:-}
cmake --build build-deb
bash src/PackageTest.sh build-deb .
(cd build-deb && cpack -G DEB)
ls build-deb/*.deb
