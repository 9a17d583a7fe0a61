#!/usr/bin/env bash
# Twenty batch runs at once on one home, each learning one package and one pin: every answer must
# be kept, once, and no lock or temporary file left behind. bash ConcurrentTest.sh SKELVANE
set -u
prog=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/home"
printf '[Settings]\r\nDestPath=%s\r\n' "$dir" > "$dir/home/SKELVANE.INI"
runs=20
for i in $(seq 1 $runs); do
  printf 'Wire List\r\n\r\n<<< Component List >>>\r\n%-30s%-10s%s\r\n\r\n<<< Wire List >>>\r\n\r\n' \
    "74LS74" "U1" "PKG$i" > "$dir/r$i.net"
  printf '[00001] CLK\r\n        %-16s%-8s%s\r\n' "U1" "" "CLK" >> "$dir/r$i.net"
done
pids=()
for i in $(seq 1 $runs); do
  printf 'lib%s\r\n%s\r\n' "$i" "$i" |
    "$prog" --batch --home "$dir/home" "$dir/r$i.net" > "$dir/out$i" 2> "$dir/err$i" &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "run $((i + 1)) failed"; cat "$dir/err$((i + 1))"; status=1; }
done
for i in $(seq 1 $runs); do
  grep -qxF "$(printf '%-20s%s\r' "PKG$i" "LIB$i")" "$dir/home/SKELVANE.ldf" ||
    { echo "library answer $i lost"; status=1; }
  grep -qxF "$(printf '%-40s%-16s%s\r' "74LS74~PKG$i" "CLK" "$i")" "$dir/home/SKELVANE.pdf" ||
    { echo "pin answer $i lost"; status=1; }
done
for file in SKELVANE.ldf SKELVANE.pdf; do
  lines=$(wc -l < "$dir/home/$file")
  [[ $lines -eq $runs ]] || { echo "$file has $lines lines, not $runs"; status=1; }
done
leftover=$(ls -A "$dir/home" | grep -v -x -e SKELVANE.INI -e SKELVANE.ldf -e SKELVANE.pdf)
[[ -z $leftover ]] || { echo "left behind: $leftover"; status=1; }
exit $status
