#!/usr/bin/env bash
# The catalogue of the user's libraries and the rules for families, end to end:
# bash CatalogueTest.sh SKELVANE TESTDATA
#
# Report 07 with empty databases, a catalogue folder (and a list of packages) and three rules:
# --check asks only what the rules leave, and every suggestion comes from the catalogue. A batch
# answer that the catalogue lacks is noted and, with --strict, gives exit status 5; the lint names
# it; a catalogue that cannot be read is a note, never a stop.
set -u

prog=$(realpath "$1")
testdata=$(realpath "$2")
source "$(dirname "$0")/TestSupport.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/lbr"
cp "$testdata"/real-07-loz-old-man/*.NET "$work/07.NET"
cp "$testdata"/real-07-loz-old-man/home/SKELVANE.INI "$work/home/"
for library in $(cut -c21- "$testdata"/real-07-loz-old-man/home/SKELVANE.ldf | tr -d '\r ' | sort -u); do
  : > "$work/home/lbr/$library.lbr"
done
printf 'SOT\tSOT23_MEDIUM\r\nSOT\tSOT427_MEDIUM\r\nD\tD_SMA_P\r\nMISC\tD_SMA_P\r\n' > "$work/home/packages.txt"
printf 'Libraries=lbr;packages.txt\r\n' >> "$work/home/SKELVANE.INI"
printf 'C0402*\tC\r\nC0603*\tC\r\nR0402*\tR\r\n' > "$work/home/SKELVANE.rules"
cd "$work"

"$prog" --check --home home 07.NET > sheet 2> err
status=$?
rows=$(awk -F'\t' 'NR > 1 && $1 == "library"' sheet | wc -l)
((status == 4)) || fail "check: exit $status"
# The rules answer the four packages of those families that the board has.
((rows == 57)) || fail "check: $rows library rows, not 57"
awk -F'\t' 'NR > 1 && $1 == "library" && $2 ~ /^(C0402|C0603|R0402)/' sheet | grep -q . &&
  fail "check: a package that a rule answers was asked"
bad=$(awk -F'\t' 'NR > 1 && $6 != "" && $7 !~ /^in the catalogue under /' sheet)
[[ -z $bad ]] || fail "check: suggestions that are not the catalogue's: $bad"
grep -q $'^library\tSOT23_MEDIUM\t\t\t[^\t]*\tSOT\tin the catalogue under SOT; used by' sheet ||
  fail "check: no suggestion from the catalogue for SOT23_MEDIUM"
grep -q $'^library\tD_SMA_P\t\t\t[^\t]*\t\tin the catalogue under D, MISC; used by' sheet ||
  fail "check: no choices from the catalogue for D_SMA_P"
[[ $(head -1 sheet) == $'kind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer' ]] ||
  fail "check: the header changed"
passed "report 07: the rules leave 57 questions, the catalogue suggests"

# A run that takes every suggestion and answers the rest: one answer the catalogue lacks.
awk -F'\t' 'NR > 1 && $1 == "library" { print ($6 != "" ? $6 : ($2 == "FSM4JSMA" ? "CPNN" : "MISC")) }
  NR > 1 && $1 == "pin" { print "1" }' sheet > answers
"$prog" --batch --strict --home home 07.NET < answers > out 2> err
status=$?
((status == 5)) || fail "strict: exit $status"
grep -qx 'skelvane: note: CPNN is not one of your libraries' err || fail "strict: no note"
[[ $(tail -1 out) == Done. ]] || fail "strict: the run did not end with Done."
grep -q '^FSM4JSMA  *CPNN' home/SKELVANE.ldf || fail "strict: the answer was not kept"
[[ $(cat home/SKELVANE.rules) == $'C0402*\tC\r\nC0603*\tC\r\nR0402*\tR\r' ]] ||
  fail "strict: the rules file changed"
passed "an answer the catalogue lacks: noted, kept, exit 5 with --strict"

"$prog" --lint --home home > out 2> err
status=$?
((status == 1)) || fail "lint: exit $status"
[[ $(cat out) == "home/SKELVANE.ldf:1: library not in the catalogue" ]] ||
  fail "lint: $(cat out)"
passed "the lint names the library the catalogue lacks"

# A catalogue that cannot be read: a note, and the run goes on.
rm -rf home/lbr home/packages.txt
"$prog" --batch --strict --home home 07.NET < /dev/null > out 2> err
status=$?
# The answer the catalogue lacked is the map's now: no longer a question, so no longer noted.
((status == 0)) || fail "unreadable catalogue: exit $status"
grep -q "^skelvane: home/lbr: No such file or directory$" err || fail "unreadable catalogue: $(cat err)"
"$prog" --check --home home 07.NET > sheet 2> err
status=$?
((status == 0)) || fail "unreadable catalogue, check: exit $status"
grep -q "^skelvane: home/lbr: No such file or directory$" err ||
  fail "unreadable catalogue, check: $(cat err)"
passed "a catalogue that cannot be read is a note"

((failures == 0))
