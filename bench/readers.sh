#!/usr/bin/env bash
# The big inputs of the commands that read whole files, timed: --answers with a sheet of
# 1,000,000 rows, and --lint of pin definitions of 5,000,000 lines beside a conversion that reads
# the same file. Each is best of 3, wall time, processor time and peak resident memory beside the
# input's size. Targets: --answers within twice the sheet's size; --lint within twice the bytes it
# reads, and no slower than the conversion.
#
#   bench/readers.sh SKELVANE
set -euo pipefail
export LC_ALL=C
prog=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir sheet-home lint-home

# A sheet of a million library rows, every one answered, of which the board asks two.
awk 'BEGIN {
  print "kind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer"
  for (i = 0; i < 1000000; i++)
    printf "library\tPKG%d\t\t\tR%d, R%d\tLIB%d\tlike package PKG%d\tLIB%d\n", i, i, i + 1, i % 50,
           i + 1, i % 50
}' >sheet.tsv
printf '<<< COMPONENT LIST >>>\r\n%-30s%-10s%s\r\n%-30s%-10s%s\r\n<<< WIRE LIST >>>\r\n' \
  74LS74 U1 PKG7 10K R1 PKG999999 >sheet.NET
printf '[00001] CLK\r\n        %-16s%-8s%s\r\n' U1 1 CLK >>sheet.NET

# Pin definitions of five million lines, each key and pin once; the board asks one pin, so that
# the conversion reads them all.
awk 'BEGIN {
  for (i = 0; i < 5000000; i++)
    printf "%-40s%-16s%d\r\n", "T" int(i / 8) "~PKG" (i % 97), "P" (i % 8), (i % 8) + 1
}' >pins.pdf
printf 'DIP14               TTL\r\n' >lint-home/SKELVANE.ldf
printf '<<< COMPONENT LIST >>>\r\n%-30s%-10s%s\r\n<<< WIRE LIST >>>\r\n[00001] CLK\r\n' \
  74LS74 U1 DIP14 >pins.NET
printf '        %-16s%-8s%s\r\n' U1 '' CLK >>pins.NET

# Prints NAME, then the best of 3 runs of the command after it: wall s, processor s, peak MB.
best_of_3() {
  local name=$1 best="" i
  shift
  for i in 1 2 3; do
    rm -f sheet-home/SKELVANE.* && cp pins.pdf lint-home/SKELVANE.pdf
    /usr/bin/time -f '%e %U %S %M' -o time.txt "$@" >/dev/null 2>&1 </dev/null || true
    read -r wall user system kb <time.txt
    local line
    line=$(awk -v w="$wall" -v u="$user" -v s="$system" -v k="$kb" \
      'BEGIN { printf "%8.2f %10.2f %9.1f", w, u + s, k / 1024 }')
    if [[ -z $best || ${line%% *} < ${best%% *} ]]; then best=$line; fi
  done
  printf '%-34s %s\n' "$name" "$best"
}

printf '%-34s %8s %10s %9s\n' command "wall s" "cpu s" "peak MB"
best_of_3 "--answers, 1,000,000 rows" "$prog" --batch --home sheet-home --answers sheet.tsv \
  sheet.NET
best_of_3 "--lint, 5,000,000 lines" "$prog" --lint --home lint-home
best_of_3 "conversion reading those lines" sh -c "printf '3\n' | '$prog' --batch --home lint-home pins.NET"
awk -v s="$(stat -c %s sheet.tsv)" -v p="$(stat -c %s pins.pdf)" \
  'BEGIN { printf "sheet %.1f MB, pin definitions %.1f MB\n", s / 1048576, p / 1048576 }'
