#!/usr/bin/env bash
# The home of the Windows build: bash WindowsHomeTest.sh SKELVANE.EXE SOURCE-TREE
#
# Run through SKELVANE_RUNNER (scripts/wine-run.sh). A first run without --home makes
# %APPDATA%\Skelvane, copies the default settings there and writes the databases there; the next
# run takes that copy. A copy of the program in a folder that holds SKELVANE.INI is portable: the
# settings and the databases are that folder's. The report is typical's, its answers a sheet
# filled in.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"

prog=$(realpath "$1")
tree=$(realpath "$2")
runner=${SKELVANE_RUNNER:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$tree/src/testdata/typical/BOARD.NET" "$work/"
unix_path() { $runner winepath -u "$1" 2>/dev/null; }

app_data=$($runner cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
home=$(unix_path "$app_data\\Skelvane")
[[ -n $app_data && $home == */c:/users/* ]] ||
  { echo "FAILED  no per-user folder in a Wine prefix: $home"; exit 1; }
rm -rf "$home"

# The sheet of a run that finds no home: every question, as a first run asks them.
(cd "$work" && $runner "$prog" --check --home empty BOARD.NET >sheet.tsv 2>/dev/null)
fill "$work/sheet.tsv" >"$work/filled.tsv"
[[ $(wc -l <"$work/filled.tsv") -gt 1 ]] || fail "no questions in the sheet"
(cd "$work" && $runner "$prog" --batch --answers filled.tsv BOARD.NET </dev/null \
  >run1.out 2>run1.err) || fail "first run: exit status $?"
grep -qF "skelvane: note: settings from $app_data\\Skelvane\\SKELVANE.INI, a copy of " \
  "$work/run1.err" || fail "first run: no note of the copy made: $(head -n 1 "$work/run1.err")"
cmp -s "$home/SKELVANE.INI" "$tree/data/SKELVANE.INI" || fail "first run: no copy of the default"
[[ -f $home/SKELVANE.ldf && -f $home/SKELVANE.pdf ]] || fail "first run: no databases in the home"
(cd "$work" && $runner "$prog" --batch BOARD.NET </dev/null >run2.out 2>run2.err) ||
  fail "second run: exit status $?"
[[ $(head -n 1 "$work/run2.err") == "skelvane: note: settings from $app_data\\Skelvane\\SKELVANE.INI" ]] ||
  fail "second run: $(head -n 1 "$work/run2.err")"
passed "a first run makes %APPDATA%\\Skelvane"
rm -rf "$home"

mkdir "$work/portable"
cp "$prog" "$tree/data/SKELVANE.INI" "$work/portable/"
(cd "$work" && $runner portable/"$(basename "$prog")" --batch --answers filled.tsv BOARD.NET \
  </dev/null >run3.out 2>run3.err) || fail "portable: exit status $?"
grep -q '^skelvane: note: settings from .*portable\\SKELVANE.INI$' "$work/run3.err" ||
  fail "portable: $(head -n 1 "$work/run3.err")"
[[ -f $work/portable/SKELVANE.ldf && -f $work/portable/SKELVANE.pdf && ! -e $home ]] ||
  fail "portable: the databases are not beside the program"
passed "a copy beside the program is portable"
((failures == 0))
