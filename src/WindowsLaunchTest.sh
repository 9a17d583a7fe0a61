#!/usr/bin/env bash
# The arguments on Windows: bash WindowsLaunchTest.sh SKELVANE.EXE STAND-IN.EXE REPORT
#
# Run through SKELVANE_RUNNER (scripts/wine-run.sh). Without --batch the program starts
# skelvane-window.exe beside it, here a stand-in that writes down the arguments it was given:
# each must reach it as typed, blanks, quotes and backslashes included, with the launcher named.
# A report named in code page 1252 opens on a system whose own code page lacks its letters.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"

runner=${SKELVANE_RUNNER:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/My Programs"
cp "$1" "$work/My Programs/skelvane.exe"
cp "$2" "$work/My Programs/skelvane-window.exe"
output_unix=$work/arguments.txt
output=$($runner winepath -w "$output_unix" 2>/dev/null | tr -d '\r')

arguments=(--home 'C:\x "y"  z\' 'My Boards\B.NET')
(cd "$work" && SKELVANE_STAND_IN_OUTPUT=$output WINEDEBUG=-all \
  $runner "My Programs/skelvane.exe" "${arguments[@]}" </dev/null >run.out 2>run.err) ||
  fail "exit status $?: $(cat "$work/run.err")"
# The window goes on after the program has ended.
for ((i = 0; i < 100; i++)); do [[ -s $output_unix ]] && break; sleep 0.2; done
[[ -s $output_unix ]] || fail "the stand-in wrote nothing: $(cat "$work/run.err")"
expected=$(printf '%s\n' "${arguments[@]}")
got=$(sed '$d' "$output_unix")
[[ $got == "$expected" ]] || fail "arguments: expected [$expected], got [$got]"
tail -n 1 "$output_unix" | grep -q '^launcher .*My Programs\\skelvane.exe$' ||
  fail "launcher: $(tail -n 1 "$output_unix")"
passed "the window gets the arguments as typed"

# A Cyrillic system: its code page, 1251, has no Ü. The locale is made here, for Wine alone.
cp "$3" "$work/Über.NET"
localedef -i ru_RU -f UTF-8 "$work/ru_RU.UTF-8" >/dev/null 2>&1 ||
  fail "no ru_RU locale could be made (Debian package locales)"
# The check of a report that opens, with a home that knows nothing: 4, a sheet with rows.
(cd "$work" && LOCPATH=$work LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
  $runner "My Programs/skelvane.exe" --check --home home "Über.NET" </dev/null >check.out \
  2>check.err)
status=$?
[[ $status == 4 && $(head -n 1 "$work/check.out") == kind$'\t'* ]] ||
  fail "Über.NET under code page 1251: exit status $status: $(tail -n 1 "$work/check.err")"
passed "a report named in code page 1252 opens under another system code page"
((failures == 0))
