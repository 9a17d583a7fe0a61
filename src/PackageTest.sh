#!/usr/bin/env bash
# The Debian package: bash PackageTest.sh BUILD_DIR SOURCE_DIR [no-window]
#
# Builds the package with cpack in the build folder, checks the desktop entry, the AppStream
# metainfo, the file type and the manual page with their validators (each skipped when it is
# not installed) and the package with lintian, then unpacks it into a fresh root and runs the
# program from there.
set -u

build=$(realpath "$1")
source=$(realpath "$2")
window=${3:-window}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAILED  $*"
  failures=$((failures + 1))
}

# Runs "$@" when its program is installed; says so when it is not.
check() {
  if ! command -v "$1" >/dev/null; then
    echo "skipped: $1 is not installed"
    return 0
  fi
  "$@" >"$tmp/check.log" 2>&1 || { fail "$*"; cat "$tmp/check.log"; }
}

(cd "$build" && cpack -G DEB -B "$tmp/out") >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; exit 1; }
version=$("$build/skelvane" --version | head -n 1 | cut -d ' ' -f 2)
deb=$tmp/out/skelvane_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { fail "no $(basename "$deb")"; ls "$tmp/out"; exit 1; }

check desktop-file-validate "$source/data/skelvane.desktop"
check appstreamcli validate --no-net "$source/data/io.github.skelvane.Skelvane.metainfo.xml"
check groff -ww -z -man "$source/doc/skelvane.1"
mkdir -p "$tmp/mime/packages"
cp "$source/data/skelvane-netlist.xml" "$tmp/mime/packages/"
check update-mime-database "$tmp/mime"
if command -v lintian >/dev/null; then
  # Errors fail the test; warnings are shown.
  lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || { fail "lintian"; }
  grep -v '^running with root' "$tmp/lintian.log"
else
  echo "skipped: lintian is not installed"
fi

# Unpacked under another root, the program finds its window and its default settings.
dpkg-deb -x "$deb" "$tmp/root"
files=(usr/bin/skelvane usr/share/man/man1/skelvane.1.gz usr/share/skelvane/SKELVANE.INI
       usr/share/doc/skelvane/copyright)
[[ $window == window ]] &&
  files+=(usr/libexec/skelvane/skelvane-window usr/share/mime/packages/skelvane-netlist.xml)
for f in "${files[@]}"; do
  [[ -f $tmp/root/$f ]] || fail "the package has no $f"
done
file "$tmp/root/usr/bin/skelvane" | grep -q 'not stripped' && fail "the program is not stripped"
mkdir "$tmp/user" "$tmp/work"
cp "$source/examples/BOARD.NET" "$tmp/work/"
(cd "$tmp/work" && env -u XDG_CONFIG_HOME HOME=$tmp/user "$tmp/root/usr/bin/skelvane" -b BOARD.NET) \
  </dev/null >/dev/null 2>"$tmp/err"
grep -qF "a copy of $tmp/root/usr/share/skelvane/SKELVANE.INI made now" "$tmp/err" ||
  { fail "the unpacked program did not find its default settings"; cat "$tmp/err"; }
if [[ $window == window ]]; then
  (cd "$tmp/work" && QT_QPA_PLATFORM=offscreen HOME=$tmp/user timeout 2 \
    "$tmp/root/usr/bin/skelvane" --home "$tmp/user") </dev/null >/dev/null 2>"$tmp/err"
  [[ $? == 124 ]] || { fail "the unpacked program's window did not start"; cat "$tmp/err"; }
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
