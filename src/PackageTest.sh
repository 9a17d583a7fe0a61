#!/usr/bin/env bash
# The Debian packages: bash PackageTest.sh BUILD_DIR SOURCE_DIR [no-window]
#
# Builds the packages with cpack in the build folder (skelvane, and skelvane-window unless the
# build has no window), checks the desktop entry, the AppStream metainfo and the manual page with
# their validators, the file type by content, and the packages with lintian (each skipped when it
# is not installed), then unpacks them into a fresh root and runs the program from there. A build
# made with dpkg-buildflags' hardening (scripts/package.sh) must show it in both programs.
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
arch=$(dpkg --print-architecture)
packages=(skelvane)
[[ $window == window ]] && packages+=(skelvane-window)
debs=()
for p in "${packages[@]}"; do
  debs+=("$tmp/out/${p}_${version}_$arch.deb")
  [[ -f ${debs[-1]} ]] || { fail "no $(basename "${debs[-1]}")"; ls "$tmp/out"; exit 1; }
done
[[ $(ls "$tmp/out"/*.deb | wc -l) == "${#debs[@]}" ]] || { fail "other packages"; ls "$tmp/out"; }

check groff -ww -z -man "$build/skelvane.1"
if [[ $window == window ]]; then
  check desktop-file-validate "$source/data/skelvane.desktop"
  check appstreamcli validate --no-net "$build/io.github.skelvane.Skelvane.metainfo.xml"
fi
if command -v lintian >/dev/null; then
  # Every tag but the informational ones fails; of those, a hardened build may show none on
  # hardening.
  lintian --pedantic -I --fail-on error,warning,pedantic "${debs[@]}" >"$tmp/lintian.log" 2>&1 ||
    fail "lintian"
  grep -v '^running with root' "$tmp/lintian.log"
  if grep -q -- '-D_FORTIFY_SOURCE' "$build/CMakeCache.txt" && grep -q 'hardening-' "$tmp/lintian.log"; then
    fail "the hardened build is not hardened"
  fi
else
  echo "skipped: lintian is not installed"
fi

# What each package holds and needs: the command line the C and C++ runtime only, the window
# the command line of its own version and Qt.
field() { dpkg-deb -f "$1" "$2"; }
# A sanitized build (never shipped) needs its sanitizers' runtimes besides.
sanitizers='^$'
grep -q '^SKELVANE_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && sanitizers='^lib(asan|ubsan)[0-9]*$'
deps=$(field "${debs[0]}" Depends | tr -d ' ' | tr ',' '\n' | sed 's/(.*//' | grep -vE "$sanitizers" |
  sort | tr '\n' ' ')
[[ $deps == "libc6 libgcc-s1 libstdc++6 " ]] || fail "skelvane depends on $deps"
if [[ $window == window ]]; then
  field "${debs[1]}" Depends | grep -qF "skelvane (= $version)" || fail "skelvane-window's Depends"
  field "${debs[1]}" Depends | grep -qF "libqt6widgets6" || fail "skelvane-window needs no Qt"
  [[ $(field "${debs[1]}" Recommends) == xdg-utils ]] || fail "skelvane-window's Recommends"
fi
dpkg-deb -e "${debs[0]}" "$tmp/control"
grep -qxF /etc/xdg/skelvane/SKELVANE.INI "$tmp/control/conffiles" || fail "no conffile"
# One version everywhere: the manual page, the changelog, the metainfo.
zcat "$build/skelvane.1.gz" | head -n 1 | grep -qF "\"skelvane $version\"" || fail "manual page version"
zcat "$build/changelog.gz" | head -n 1 | grep -qF "skelvane ($version)" || fail "changelog version"
if [[ $window == window ]]; then
  grep -qF "<release version=\"$version\"" "$build/io.github.skelvane.Skelvane.metainfo.xml" ||
    fail "metainfo version"
fi

root=$tmp/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
files=(usr/bin/skelvane usr/share/man/man1/skelvane.1.gz usr/share/skelvane/SKELVANE.INI
       etc/xdg/skelvane/SKELVANE.INI usr/share/doc/skelvane/copyright
       usr/share/doc/skelvane/changelog.gz usr/share/doc/skelvane/README.md
       usr/share/bash-completion/completions/skelvane)
[[ $window == window ]] &&
  files+=(usr/libexec/skelvane/skelvane-window usr/share/mime/packages/skelvane-netlist.xml
          usr/share/applications/skelvane.desktop usr/share/doc/skelvane-window/copyright
          usr/share/metainfo/io.github.skelvane.Skelvane.metainfo.xml)
for f in "${files[@]}"; do
  [[ -f $root/$f ]] || fail "the packages have no $f"
done
for program in usr/bin/skelvane usr/libexec/skelvane/skelvane-window; do
  [[ -f $root/$program ]] || continue
  file "$root/$program" | grep -q 'not stripped' && fail "$program is not stripped"
  readelf -d "$root/$program" | grep -qE 'RUNPATH|RPATH' && fail "$program has a RUNPATH"
done

# The file type, by content alone: other programs' .net files stay plain text.
if [[ $window == window ]] && command -v gio >/dev/null && command -v update-mime-database >/dev/null; then
  mkdir -p "$tmp/data/mime/packages" "$tmp/types"
  cp "$root/usr/share/mime/packages/skelvane-netlist.xml" "$tmp/data/mime/packages/"
  update-mime-database "$tmp/data/mime" >/dev/null 2>&1
  printf '%s\n' '(export (version "E")' '  (design (source "board.kicad_sch"))' \
    '  (components (comp (ref "R1") (value "10k"))))' >"$tmp/types/kicad.net"
  printf '%s\n' '* SPICE netlist' 'R1 in out 10k' 'C1 out 0 100n' '.end' >"$tmp/types/spice.net"
  printf '%s\r\n' 'Wire List' '' '<<< component list >>>' >"$tmp/types/lower.net"
  type_of() {
    XDG_DATA_HOME=$tmp/data XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" |
      sed -n 's/.*standard::content-type: //p'
  }
  for f in kicad.net spice.net; do
    [[ $(type_of "$tmp/types/$f") == text/plain ]] || fail "$f is $(type_of "$tmp/types/$f")"
  done
  # Every real report, from the shared folder beside the checkout when there is one.
  reports=("$source"/src/testdata/real-*/*.NET "$tmp/types/lower.net")
  for shared in "$source/../shared/reports" "$source/../../shared/reports"; do
    [[ -d $shared ]] && { reports+=("$shared"/*.NET); break; }
  done
  for f in "${reports[@]}"; do
    [[ $(type_of "$f") == text/x-netlist-report ]] || fail "$f is $(type_of "$f")"
  done
else
  echo "skipped: the file type (no window, or gio or update-mime-database is not installed)"
fi

# The manual that F1 opens and --help names, found from the unpacked prefix, compressed or not.
"$root/usr/bin/skelvane" --help | grep -qxF "The full manual: $root/usr/share/doc/skelvane/README.md" ||
  fail "the unpacked program does not find its manual"
cp -a "$root" "$tmp/compressed"
gzip -9n "$tmp/compressed/usr/share/doc/skelvane/README.md"
"$tmp/compressed/usr/bin/skelvane" --help |
  grep -qxF "The full manual: $tmp/compressed/usr/share/doc/skelvane/README.md.gz" ||
  fail "the unpacked program does not find its compressed manual"

# The shell completion offers the options and the reports.
mkdir "$tmp/work"
cp "$source/examples/BOARD.NET" "$tmp/work/"
touch "$tmp/work/notes.txt"
completions=$(cd "$tmp/work" && bash -c '
  source "$1"
  for line in "skelvane --ba" "skelvane "; do
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _skelvane
    echo "${COMPREPLY[*]}"
  done' - "$root/usr/share/bash-completion/completions/skelvane")
[[ $completions == $'--batch\nBOARD.NET' ]] || fail "completion gives: $completions"

# A first run: the system-wide default of the unpacked root is copied for the new user.
mkdir "$tmp/user"
sed -i 's/^L0=GRID MM;/L0=GRID INCH;/' "$root/etc/xdg/skelvane/SKELVANE.INI"
(cd "$tmp/work" && env -u XDG_CONFIG_HOME HOME=$tmp/user XDG_CONFIG_DIRS=$root/etc/xdg:/etc/xdg \
  "$root/usr/bin/skelvane" -b BOARD.NET) </dev/null >/dev/null 2>"$tmp/err"
grep -qF "a copy of $root/etc/xdg/skelvane/SKELVANE.INI made now" "$tmp/err" &&
  cmp -s "$tmp/user/.config/skelvane/SKELVANE.INI" "$root/etc/xdg/skelvane/SKELVANE.INI" ||
  { fail "the unpacked program did not take the system-wide default"; cat "$tmp/err"; }
if [[ $window == window ]]; then
  (cd "$tmp/work" && QT_QPA_PLATFORM=offscreen HOME=$tmp/user timeout 2 \
    "$root/usr/bin/skelvane" --home "$tmp/user") </dev/null >/dev/null 2>"$tmp/err"
  [[ $? == 124 ]] || { fail "the unpacked program's window did not start"; cat "$tmp/err"; }
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
