#!/usr/bin/env bash
# The placements on the fourteen real reports and the preview picture:
#   bash PlacementTest.sh SKELVANE SRC [--table]
#
# Each real report (SRC/testdata/real-*/ and SRC/testreports/) is converted with the installed
# settings (data/SKELVANE.INI) and every question answered from its sheet, once with
# Placement=Grid and once with Placement=Connected. Connected must make no report's airwires
# longer and cut them by at least 40% on the median report. With --table the figures are printed
# as the README's table. The preview must be well-formed XML (valid SVG 1.1 where the DTD is
# installed) with one part element per part, and may never replace one of the run's own files.
set -u

prog=$(realpath "$1")
src=$(realpath "$2")
table=${3:-}
source "$src/TestSupport.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The answer to each row of a sheet: its suggestion, or a library named after the row, or pin 1.
fill() {
  awk -F'\t' 'BEGIN { OFS = "\t" }
    NR == 1 { print; next }
    { $8 = $6 != "" ? $6 : ($1 == "library" ? "LIB" NR : "1"); print }' "$1"
}

# A field of the JSON summary $1: a path of keys such as counts.parts.
field() {
  python3 -c 'import json, sys
v = json.load(open(sys.argv[1], encoding="utf-8"))
for k in sys.argv[2].split("."): v = v[k]
print(v)' "$1" "$2"
}

# Converts report $1 in $work/$2 with Placement=$3 and the extra options after it.
convert() {
  local report=$1 dir=$work/$2 placement=$3
  shift 3
  mkdir -p "$dir/home"
  sed "s/^\[Settings\]\r\?$/[Settings]\nPlacement=$placement/" "$src/../data/SKELVANE.INI" \
    > "$dir/home/SKELVANE.INI"
  (cd "$dir" && "$prog" --check --home home "$report" > sheet.tsv 2> /dev/null)
  fill "$dir/sheet.tsv" > "$dir/filled.tsv"
  (cd "$dir" && "$prog" --batch --home home --answers filled.tsv --summary run.json "$@" \
     "$report" < /dev/null > run.out 2> run.err)
}

# Each report once: those without a fixture of their own lie in testreports/.
reports=("$src"/testdata/real-[0-9][0-9]-*/*.NET "$src"/testreports/*.NET)
ratios=()
rows=()
for report in "${reports[@]}"; do
  name=$(basename "$report" .NET)
  for placement in Grid Connected; do
    convert "$report" "$name-$placement" "$placement" ||
      fail "$name $placement: the run failed: $(cat "$work/$name-$placement/run.err")"
  done
  grid=$(field "$work/$name-Grid/run.json" airwire_length)
  connected=$(field "$work/$name-Connected/run.json" airwire_length)
  parts=$(field "$work/$name-Grid/run.json" counts.parts)
  nets=$(field "$work/$name-Grid/run.json" counts.nets)
  ((connected <= grid)) || fail "$name: Connected $connected is longer than Grid $grid"
  ratio=$(awk -v c="$connected" -v g="$grid" 'BEGIN { printf "%.2f", g ? c / g : 1 }')
  ratios+=("$ratio")
  rows+=("| $name | $parts | $nets | $grid | $connected | $ratio |")
  # Both scripts place the same parts with the same commands; only the cells differ.
  for placement in Grid Connected; do
    grep -aE "^(Add|Value) " "$work/$name-$placement/"*.SCR | sed 's/ (.*);\r$//' | sort \
      > "$work/$name-$placement.parts"
  done
  cmp -s "$work/$name-Grid.parts" "$work/$name-Connected.parts" ||
    fail "$name: Connected writes other parts than Grid"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }')
awk -v m="$median" 'BEGIN { exit !(m <= 0.60) }' ||
  fail "the median report keeps $median of its airwire length (at most 0.60)"
passed "Connected never longer than Grid, median ratio $median"
if [[ $table == --table ]]; then
  echo "| Report | Parts | Nets | Grid | Connected | Connected / Grid |"
  echo "|---|---:|---:|---:|---:|---:|"
  printf '%s\n' "${rows[@]}"
fi

# The preview: well-formed, valid where the DTD is at hand, one part element per part, and the
# same picture from the same report.
report=$src/testdata/real-06-node-test-array/06-node-test-array.NET
for placement in Grid Connected; do
  convert "$report" "preview-$placement" "$placement" --preview board.svg ||
    fail "preview $placement: $(cat "$work/preview-$placement/run.err")"
  svg=$work/preview-$placement/board.svg
  if command -v xmllint > /dev/null; then
    dtd=/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd
    if [[ -f $dtd ]]; then
      xmllint --noout --dtdvalid "$dtd" "$svg" 2> "$work/xmllint.err" ||
        fail "preview $placement: not valid SVG 1.1: $(head -3 "$work/xmllint.err")"
    else
      xmllint --noout "$svg" || fail "preview $placement: not well-formed"
    fi
  fi
  count=$(python3 -c 'import sys, xml.etree.ElementTree as ET
ns = "{http://www.w3.org/2000/svg}"
root = ET.parse(sys.argv[1]).getroot()
print(sum(1 for g in root.iter(ns + "g") if g.get("class") == "part"))' "$svg")
  [[ $count == "$(field "$work/preview-$placement/run.json" counts.parts)" ]] ||
    fail "preview $placement: $count part elements"
done
convert "$report" preview-again Connected --preview board.svg
cmp -s "$work/preview-Connected/board.svg" "$work/preview-again/board.svg" ||
  fail "the preview of the same report differs"
passed "the preview parses and holds every part"

# The preview never takes the place of the run's own files: refused, with every file as it was,
# before anything is written.
dir=$work/clash
case_dir=$src/testdata/real-12-ltspice-555
mkdir -p "$dir/home"
cp "$src/../data/SKELVANE.INI" "$case_dir/home/SKELVANE.ldf" "$case_dir/home/SKELVANE.pdf" \
  "$dir/home/"
cp "$case_dir/12-ltspice-555.NET" "$dir/"
for row in "12-ltspice-555.NET|2|report" "run.json|2|summary" "12-LTSPICE-555.SCR|2|script" \
           "home/SKELVANE.INI|2|settings file" "home/SKELVANE.ldf|2|library map"; do
  IFS='|' read -r target want what <<<"$row"
  [[ -f $dir/$target ]] || echo "not a picture" > "$dir/$target"
  cp "$dir/$target" "$dir/before"
  (cd "$dir" && "$prog" --batch --home home --summary run.json --preview "$target" \
    12-ltspice-555.NET < /dev/null > /dev/null 2> err)
  status=$?
  [[ $status == "$want" ]] || fail "preview over $target: status $status, not $want"
  grep -q "^skelvane: $target: is also the $what (" "$dir/err" ||
    fail "preview over $target: $(cat "$dir/err")"
  [[ $what == script ]] || cmp -s "$dir/$target" "$dir/before" ||
    fail "preview over $target: the file was changed"
  grep -q "<svg" "$dir/$target" && fail "preview over $target: the picture was written"
done
passed "the preview never replaces an input or an output"

((failures == 0))
