#!/usr/bin/env bash
# The resolution sheet on the real reports: bash CheckTest.sh SKELVANE TESTDATA
#
# For each real report under TESTDATA, with its settings and empty databases: --check lists
# questions (exit 4); a prompted run given one answer per row, in the sheet's order, asks exactly
# the sheet's questions; a run given the same answers in the sheet, with standard input closed,
# asks nothing and leaves the same script and databases; and --check then finds nothing (exit 0).
set -u

prog=$(realpath "$1")
testdata=$(realpath "$2")
failed=0

# The answer a program fills in for a row: its suggestion, or a library named after the row's
# number, or pin number 1.
fill() {
  awk -F'\t' 'BEGIN { OFS = "\t" }
    NR == 1 { print; next }
    { $8 = $6 != "" ? $6 : ($1 == "library" ? "LIB" NR : "1"); print }' "$1"
}

# The prompt line that a row stands for.
prompts() {
  awk -F'\t' 'NR > 1 {
    if ($1 == "library") print "Enter Library: Component : " $2
    else { split($5, refs, ", "); print "Enter PIN number: Pin '\''" $4 "'\'' " refs[1] " (" $3 " " $2 ")" }
  }' "$1"
}

for case_dir in "$testdata"/real-*/; do
  name=$(basename "$case_dir")
  report=$(cd "$case_dir" && ls *.NET)
  work=$(mktemp -d)
  problem=""
  for run in typed sheet; do
    mkdir -p "$work/$run/home"
    cp "$case_dir/$report" "$work/$run/"
    cp "$case_dir/home/SKELVANE.INI" "$work/$run/home/"
  done
  (cd "$work/typed" && "$prog" --check --home home "$report" > ../sheet.tsv 2> ../check.err)
  status=$?
  [[ $status == 4 ]] || problem+="check exit $status; "
  fill "$work/sheet.tsv" > "$work/filled.tsv"
  awk -F'\t' 'NR > 1 { print $8 }' "$work/filled.tsv" > "$work/answers"
  (cd "$work/typed" && "$prog" --batch --home home "$report" < ../answers > ../typed.out 2> ../typed.err)
  [[ $? == 0 ]] || problem+="typed run failed; "
  grep -v '^skelvane: note: ' "$work/typed.err" > "$work/typed.prompts"
  cmp -s "$work/typed.prompts" <(prompts "$work/sheet.tsv") ||
    problem+="the prompts differ from the sheet; "
  (cd "$work/sheet" && "$prog" --batch --home home --answers ../filled.tsv "$report" \
    < /dev/null > ../sheet.out 2> ../sheet.err)
  [[ $? == 0 ]] || problem+="run with the sheet failed; "
  [[ ! -s $work/sheet.err ]] || problem+="run with the sheet wrote to standard error; "
  cmp -s "$work/typed.out" "$work/sheet.out" || problem+="the logs differ; "
  diff -r "$work/typed" "$work/sheet" > /dev/null || problem+="the files differ; "
  (cd "$work/typed" && "$prog" --check --home home "$report" > ../again.tsv)
  status=$?
  [[ $status == 0 && $(wc -l < "$work/again.tsv") == 1 ]] || problem+="second check exit $status; "
  if [[ -n $problem ]]; then
    echo "FAILED  $name: $problem"
    failed=1
  else
    echo "ok      $name ($(($(wc -l < "$work/sheet.tsv") - 1)) questions)"
  fi
  rm -rf "$work"
done
exit $failed
