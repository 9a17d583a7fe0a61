#!/usr/bin/env bash
# Hostile inputs of the catalogue of libraries and the rules for families, timed: a catalogue
# folder of 100,000 files, a catalogue line of 10 MB, a rules file of 100,000 lines, and rules
# of 250 stars against a board of 10,000 packages. Each is a batch run of a board with those
# packages, best of 3, with its wall time and peak resident memory beside a run without them.
# Targets: each within a second, and within twice the size of the input in memory over the run
# without it.
#
#   bench/catalogue.sh SKELVANE
set -euo pipefail
export LC_ALL=C
prog=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

# A board of 10,000 parts with 10,000 packages, all answered by the map but one family.
python3 - <<'PY'
import random
random.seed(7)
with open("board.net", "w") as out, open("map.ldf", "w") as ldf:
    out.write("<<< Component List >>>\r\n")
    for i in range(10000):
        form = "PKG%05d_%s" % (i, random.choice(["HD", "MD", "LD"]))
        out.write("%-30s%-10s%s\r\n" % ("10k", "R%d" % i, form))
        ldf.write("%-20s%s\r\n" % (form, "LIB%d" % (i % 50)))
    out.write("\r\n<<< Wire List >>>\r\n\r\n")
PY

home() {  # name, extra settings line
  mkdir -p "$1"
  printf '[Settings]\r\n%s\r\n' "$2" > "$1/SKELVANE.INI"
  cp map.ldf "$1/SKELVANE.ldf"
}
home plain ""
home folder "Libraries=lbr"
mkdir folder/lbr
(cd folder/lbr && seq -f 'LIB%06g.lbr' 1 100000 | xargs touch)
home line "Libraries=cat.txt"
python3 -c "
import sys
sys.stdout.write('LIB1\t' + 'X' * (10 * 1024 * 1024) + '\r\nLIB2\tPKG00001_HD\r\n')" > line/cat.txt
home rules ""
python3 -c "
import random
random.seed(3)
for i in range(100000):
    print('PKG%05d%s*\tRULE%d' % (random.randrange(100000), random.choice(['_H', '_M', '?']), i % 50), end='\r\n')
print('*\tANY', end='\r\n')
" > rules/SKELVANE.rules
home stars ""
python3 -c "
print('*' * 250 + '\tSTARS', end='\r\n')
print('*A' * 120 + 'Q*\tNEVER', end='\r\n')
" > stars/SKELVANE.rules
# The map is left out of the rules homes, so that every package goes through the rules.
rm rules/SKELVANE.ldf stars/SKELVANE.ldf

measure() {  # home -> "seconds peak-kB"
  local best="" rss=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o t "$prog" --batch --home "$1" -o out.scr board.net \
      < /dev/null > /dev/null 2> err || true
    read -r s m < <(tail -1 t)
    if [[ -z $best ]] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$s; fi
    rss=$m
  done
  echo "$best $rss"
}

size_kb() { du -sk --apparent-size "$1" | cut -f1; }
printf '%-36s %8s %10s %10s\n' input "time s" "peak MB" "input MB"
read -r s0 m0 <<<"$(measure plain)"
printf '%-36s %8s %10.1f %10s\n' "board of 10,000 packages, map only" "$s0" "$(echo "$m0/1024" | bc -l)" -
for row in "folder|a catalogue folder of 100,000 files|folder/lbr" \
           "line|a catalogue line of 10 MB|line/cat.txt" \
           "rules|a rules file of 100,000 lines|rules/SKELVANE.rules" \
           "stars|patterns of 250 stars, 10,000 packages|stars/SKELVANE.rules"; do
  IFS='|' read -r dir what input <<<"$row"
  read -r s m <<<"$(measure "$dir")"
  printf '%-36s %8s %10.1f %10.1f\n' "$what" "$s" "$(echo "$m/1024" | bc -l)" \
    "$(echo "$(size_kb "$input")/1024" | bc -l)"
done
