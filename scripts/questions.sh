#!/usr/bin/env bash
# How many questions a first conversion of each report asks, three ways:
#   bash scripts/questions.sh SKELVANE REPORTS_DIR TESTDATA
# empty:   a home without settings or databases;
# learned: the databases of report 07 answered in full (TESTDATA/real-07-loz-old-man/home);
# catalogue: empty databases, a catalogue folder of report 07's libraries, a list of two
#          packages under SOT and one under D and MISC, and the rules C0402*, C0603*, R0402*.
# Each count is the rows of --check (library rows + pin rows); "suggested" counts the rows with
# a suggestion.
set -u
prog=$(realpath "$1")
reports=$(realpath "$2")
testdata=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/learned" "$work/catalogue/lbr"
cp "$testdata"/real-07-loz-old-man/home/SKELVANE.ldf "$testdata"/real-07-loz-old-man/home/SKELVANE.pdf \
  "$work/learned/"
for library in $(cut -c21- "$testdata"/real-07-loz-old-man/home/SKELVANE.ldf | tr -d '\r ' | sort -u); do
  : > "$work/catalogue/lbr/$library.lbr"
done
printf 'SOT\tSOT23_MEDIUM\r\nSOT\tSOT427_MEDIUM\r\nD\tD_SMA_P\r\nMISC\tD_SMA_P\r\n' > "$work/catalogue/packages.txt"
printf '[Settings]\r\nLibraries=lbr;packages.txt\r\n' > "$work/catalogue/SKELVANE.INI"
printf 'C0402*\tC\r\nC0603*\tC\r\nR0402*\tR\r\n' > "$work/catalogue/SKELVANE.rules"

count() {  # home report -> "libraries+pins (suggested)"
  "$prog" --check --home "$1" "$2" > "$work/sheet" 2> /dev/null
  awk -F'\t' 'NR > 1 { if ($1 == "library") l++; else p++; if ($6 != "") s++ }
    END { printf "%d+%d (%d)", l, p, s }' "$work/sheet"
}
printf '%-34s %16s %16s %16s\n' report empty "07 learned" "catalogue+rules"
for report in "$reports"/*.NET; do
  printf '%-34s %16s %16s %16s\n' "$(basename "$report")" "$(count "$work/empty" "$report")" \
    "$(count "$work/learned" "$report")" "$(count "$work/catalogue" "$report")"
done
