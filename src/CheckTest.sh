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

source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"  # fill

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
  grep -v '^skelvane: ' "$work/typed.err" > "$work/typed.prompts"
  cmp -s "$work/typed.prompts" <(prompts "$work/sheet.tsv") ||
    problem+="the prompts differ from the sheet; "
  (cd "$work/sheet" && "$prog" --batch --home home --answers ../filled.tsv "$report" \
    < /dev/null > ../sheet.out 2> ../sheet.err)
  [[ $? == 0 ]] || problem+="run with the sheet failed; "
  # Only the note on where the settings come from and the check's warnings may stand there.
  [[ -z $(grep -v -e '^skelvane: note: settings from ' -e '^skelvane: warning: ' \
          -e '^skelvane: [0-9]* warnings\?$' "$work/sheet.err") ]] ||
    problem+="run with the sheet wrote to standard error; "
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
# A sheet that cannot be used stops the run before it starts; a row that no question used is
# noted when the run is done. Report 12 asks for the libraries RES, CAP and 555.
expect() {  # expect NAME STATUS EXPECTED-STDERR ACTUAL-STATUS ACTUAL-STDERR-FILE
  if [[ $4 == "$2" ]] && [[ $(grep -v '^skelvane: note: settings from ' "$5") == "$3" ]]; then
    echo "ok      $1"
  else
    echo "FAILED  $1: exit $4, standard error:"
    cat "$5"
    failed=1
  fi
}
work=$(mktemp -d)
mkdir "$work/home"
cp "$testdata"/real-12-ltspice-555/*.NET "$work/r.net"
cp "$testdata"/real-12-ltspice-555/home/SKELVANE.INI "$work/home/"
header=$(printf 'kind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer')
cd "$work"
printf '%s\nlibrary\tRES\t\t\t\t\t\tRESC\nlibrary\tCAP\t\t\t\t\t\t\\tX\n' "$header" > bad.tsv
"$prog" --batch --home home --answers bad.tsv r.net < /dev/null > out 2> err
expect "refused answer" 2 "skelvane: bad.tsv:3: the library holds a control character" $? err
[[ ! -s out && $(ls) == "$(printf 'bad.tsv\nerr\nhome\nout\nr.net')" ]] ||
  { echo "FAILED  refused answer: the run started"; failed=1; }
printf 'kind\tpackage\n' > header.tsv
"$prog" --batch --home home --answers header.tsv r.net < /dev/null > out 2> err
expect "no header" 2 \
  "skelvane: header.tsv:1: the header line must come first: kind\\tpackage\\ttype\\tpin\\treferences\\tsuggestion\\twhy\\tanswer" \
  $? err
printf '%s\n# comment\nlibrary\tSOIC8\t\t\t\t\t\tIC\nlibrary\tres\t\t\t\t\t\tRESC\n' "$header" > extra.tsv
printf 'CAPC\nIC\n' | "$prog" --batch --home home --answers extra.tsv r.net > out 2> err
expect "row not asked" 0 "skelvane: note: 2 of 3, used by 2 parts: C1 (22nF), C2 (10nF)
Enter Library: Component : CAP
skelvane: note: 3 of 3: U2 (LM555)
Enter Library: Component : 555
skelvane: note: extra.tsv:3: not asked
skelvane: warning: r.net:48: 1 net has a single pin: N002
skelvane: 1 warning" $? err
"$prog" --check --home home missing.net > out 2> err
expect "check of a missing report" 1 "skelvane: Couldn't open missing.net" $? err
cd /
rm -rf "$work"
exit $failed
