#!/usr/bin/env bash
# Builds Skelvane in release mode, generates reports of 300, 10,000 and 100,000 components (or the
# sizes given as arguments) and times their batch conversion, plain and with --verbose, against
# `wc -l` reading the same report twice, as the conversion does, and against the I/O floor of the
# run: `cat REPORT > A; cat SCRIPT > B`, reading the report and writing a script of the same size.
# A board of at most 1,000 components is also timed against `sh -c 'cat REPORT > A'`, the cost of
# starting a process that copies it. Best of 5 runs each; wall time and peak resident memory.
#
# Then, batch only: the 100,000-part board with --answers and a sheet without rows, against the
# plain run; a board of 100,000 components with random nets (pins in several nets, shorts by the
# thousand); boards of 500,000 and 1,000,000 components that all have the same reference.
#
# Targets: 100,000 components within 3x the I/O floor (batch and --verbose), a 300-part board
# within 1.5x of starting cat, 100,000 -> 1,000,000 components growing at most 11x, peak memory
# at most 40 MiB at 100,000 components, --answers at most 15% over the plain run, equal
# references linear (twice the board at most 2.5x the time).
#
#   bench/run.sh [COMPONENTS...]      (BENCH_OTHER=0 leaves out the other boards)
set -euo pipefail
export LC_ALL=C  # EPOCHREALTIME and printf with a decimal point

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$repo/build-release
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(300 10000 100000 1000000)
runs=5

say() { echo "$@" >&2; }

# GNU time gives the peak resident set size.
gnu_time=/usr/bin/time
if ! "$gnu_time" -v true >/dev/null 2>&1; then
  say "installing GNU time"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq time >/dev/null
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

say "building $build"
if ! cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >"$tmp/configure.log" 2>&1; then
  if grep -q 'Qt6' "$tmp/configure.log"; then
    say "configure failed: the build needs Qt 6 (Debian package qt6-base-dev). Log:"
  else
    say "configure failed. Log:"
  fi
  tail -n 20 "$tmp/configure.log" >&2
  exit 1
fi
cmake --build "$build" --target skelvane >"$tmp/build.log" 2>&1 || { tail -n 30 "$tmp/build.log" >&2; exit 1; }
skelvane=$build/skelvane

# measure STDERR COMMAND...: runs the command $runs times with no input and sets best_us (wall
# time in microseconds) and best_kb (peak RSS in KiB) to the lowest seen. A failed run stops all.
measure() {
  local err=$1
  shift
  best_us="" best_kb=""
  local i t0 t1 us kb
  for ((i = 0; i < runs; i++)); do
    t0=${EPOCHREALTIME/./}
    if ! "$gnu_time" -v -o "$tmp/time.txt" "$@" </dev/null >"$tmp/out.txt" 2>"$err"; then
      say "failed: $*"
      cat "$tmp/out.txt" >&2
      [ "$err" = /dev/null ] || cat "$err" >&2
      exit 1
    fi
    t1=${EPOCHREALTIME/./}
    us=$((t1 - t0))
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp/time.txt")
    if [ -z "$best_us" ] || [ "$us" -lt "$best_us" ]; then best_us=$us; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
  done
}

# row COMPONENTS PINS BYTES MODE TIME_US RSS_KB WC_US FLOOR_US: one line of the table; blank
# numbers are left out, so that the second mode of a size reads as part of the first.
row() {
  awk -v n="$1" -v pins="$2" -v bytes="$3" -v mode="$4" -v us="$5" -v kb="$6" -v wc="$7" \
      -v floor="$8" 'BEGIN {
    printf "%10s %10s %9s  %-8s %9.4f %12.1f %9.4f %7.1f %9.4f %7.1f\n", n, pins,
      (bytes == "" ? "" : sprintf("%.1f", bytes / 1e6)), mode, us / 1e6, kb / 1024, wc / 1e6,
      us / wc, floor / 1e6, us / floor
  }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

declare -A plain_us verbose_us
rows=""
small=""
answers=""
for n in "${sizes[@]}"; do
  dir=$tmp/$n
  say "generating $n components"
  summary=$(python3 "$repo/bench/GenerateReport.py" "$n" "$dir" --seed 1)
  pins=$(sed -n 's/.*pin_lines=\([0-9]*\).*/\1/p' <<<"$summary")
  bytes=$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' <<<"$summary")
  report=$dir/BOARD.NET

  say "measuring $n components"
  measure /dev/null wc -l "$report" "$report"
  wc_us=$best_us
  # No input is given, so a prompt would stop the run: the report must convert without one.
  measure "$tmp/err.txt" "$skelvane" --batch --home "$dir" "$report"
  # Notes (where the settings come from) may stand on standard error; nothing else may.
  if [ "$(tail -n 1 "$tmp/out.txt")" != "Done." ] || grep -qv '^skelvane: note: ' "$tmp/err.txt"; then
    say "conversion of $n components did not end cleanly:"
    cat "$tmp/out.txt" "$tmp/err.txt" >&2
    exit 1
  fi
  plain_us[$n]=$best_us
  plain_kb=$best_kb
  script=$dir/out/BOARD.SCR
  measure /dev/null sh -c 'cat "$1" > "$3"; cat "$2" > "$4"' sh "$report" "$script" \
    "$tmp/floor-a" "$tmp/floor-b"
  floor_us=$best_us
  rows+=$(row "$n" "$pins" "$bytes" batch "${plain_us[$n]}" "$plain_kb" "$wc_us" "$floor_us")$'\n'
  measure /dev/null "$skelvane" --batch --verbose --home "$dir" "$report"
  verbose_us[$n]=$best_us
  rows+=$(row "" "" "" verbose "$best_us" "$best_kb" "$wc_us" "$floor_us")$'\n'
  if [ "$n" -eq 100000 ]; then
    printf 'kind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer\n' > "$tmp/empty.tsv"
    measure /dev/null "$skelvane" --batch --home "$dir" --answers "$tmp/empty.tsv" "$report"
    answers="100000 components: batch $(awk -v a="${plain_us[$n]}" 'BEGIN { printf "%.4f", a / 1e6 }') s"
    answers+=", with --answers $(awk -v a="$best_us" 'BEGIN { printf "%.4f", a / 1e6 }') s"
    answers+=", ratio x$(awk -v a="$best_us" -v b="${plain_us[$n]}" 'BEGIN { printf "%.2f", a / b }')"$'\n'
  fi
  if [ "$n" -le 1000 ]; then
    measure /dev/null sh -c 'cat "$1" > "$2"' sh "$report" "$tmp/floor-a"
    small+="$n components: batch $(awk -v a="${plain_us[$n]}" 'BEGIN { printf "%.2f", a / 1e3 }') ms"
    small+=", sh -c 'cat REPORT > A' $(awk -v a="$best_us" 'BEGIN { printf "%.2f", a / 1e3 }') ms"
    small+=", ratio x$(ratio "${plain_us[$n]}" "$best_us")"$'\n'
  fi
  rm -rf "$dir" "$tmp/floor-a" "$tmp/floor-b"
done

echo "Skelvane batch conversion, best of $runs runs ($(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1))"
echo
printf '%10s %10s %9s  %-8s %9s %12s %9s %7s %9s %7s\n' components "pin lines" "report MB" mode \
  "time s" "peak RSS MB" "wc -l s" "x wc" "floor s" "x floor"
printf '%s' "$rows"
echo
echo "floor: sh -c 'cat REPORT > A; cat SCRIPT > B'"
printf '%s' "$small"
echo
printf '%s' "$answers"
echo
for ((i = 1; i < ${#sizes[@]}; i++)); do
  a=${sizes[i - 1]} b=${sizes[i]}
  echo "time growth $a -> $b components (x$(ratio "$b" "$a")): batch x$(ratio "${plain_us[$b]}" "${plain_us[$a]}"), verbose x$(ratio "${verbose_us[$b]}" "${verbose_us[$a]}")"
done

[ "${BENCH_OTHER:-1}" != 0 ] || exit 0

# other BOARD COMPONENTS: the batch run of a board of that kind; its warnings are expected.
other_rows=""
declare -A other_us
other() {
  local board=$1 n=$2 dir=$tmp/$1-$2
  say "generating $n components, $board"
  python3 "$repo/bench/GenerateReport.py" "$n" "$dir" --seed 1 --board "$board" >/dev/null
  say "measuring $n components, $board"
  measure "$tmp/err.txt" "$skelvane" --batch --home "$dir" "$dir/BOARD.NET"
  local warnings
  warnings=$(grep -c '^skelvane: warning: ' "$tmp/err.txt" || true)
  other_us[$board-$n]=$best_us
  other_rows+=$(printf '%-17s %10s %9.4f %12.1f %9s' "$board" "$n" \
    "$(awk -v a="$best_us" 'BEGIN { print a / 1e6 }')" \
    "$(awk -v a="$best_kb" 'BEGIN { print a / 1024 }')" "$warnings")$'\n'
  rm -rf "$dir"
}
other random-nets 100000
other equal-references 500000
other equal-references 1000000
echo
printf '%-17s %10s %9s %12s %9s\n' board components "time s" "peak RSS MB" warnings
printf '%s' "$other_rows"
echo
echo "time growth equal references 500000 -> 1000000 (x2.0): batch x$(ratio "${other_us[equal-references-1000000]}" "${other_us[equal-references-500000]}")"
