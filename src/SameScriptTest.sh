#!/usr/bin/env bash
# The Windows build against the native one on the real reports:
#   bash SameScriptTest.sh NATIVE-SKELVANE WINDOWS-SKELVANE.EXE TESTDATA
# For each real report under TESTDATA, with its settings and empty databases, both programs
# write the same resolution sheet (--check), and from that sheet filled in (--answers) the same
# script, the same databases and the same progress log, byte for byte. The Windows program runs
# through SKELVANE_RUNNER (scripts/wine-run.sh).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"

native=$(realpath "$1")
windows=$(realpath "$2")
testdata=$(realpath "$3")
runner=${SKELVANE_RUNNER:-}

for case_dir in "$testdata"/real-*/; do
  name=$(basename "$case_dir")
  report=$(cd "$case_dir" && ls *.NET)
  work=$(mktemp -d)
  for build in native windows; do
    mkdir -p "$work/$build/home"
    cp "$case_dir/$report" "$work/$build/"
    cp "$case_dir/home/SKELVANE.INI" "$work/$build/home/"
  done
  (cd "$work/native" && "$native" --check --home home "$report" > ../native.tsv 2> /dev/null)
  (cd "$work/windows" && $runner "$windows" --check --home home "$report" > ../windows.tsv \
    2> /dev/null)
  cmp -s "$work/native.tsv" "$work/windows.tsv" || fail "$name: the sheets differ"
  fill "$work/native.tsv" > "$work/filled.tsv"
  (cd "$work/native" && "$native" --batch --home home --answers ../filled.tsv "$report" \
    < /dev/null > ../native.out 2> /dev/null) || fail "$name: the native run failed"
  (cd "$work/windows" && $runner "$windows" --batch --home home --answers ../filled.tsv "$report" \
    < /dev/null > ../windows.out 2> /dev/null) || fail "$name: the Windows run failed"
  cmp -s "$work/native.out" "$work/windows.out" || fail "$name: the logs differ"
  diff -r "$work/native" "$work/windows" || fail "$name: the files differ"
  ls "$work/windows"/*.SCR > /dev/null 2>&1 || fail "$name: no script written"
  passed "$name"
  rm -rf "$work"
done
((failures == 0)) || exit 1
echo "all reports gave the same files"
