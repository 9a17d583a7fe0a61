#!/usr/bin/env bash
# End-to-end runs of the built program on the fixture cases:
#   bash BatchModeTest.sh SKELVANE TESTDATA [CASE...]
# (every case, or only those named)
#
# Every directory under TESTDATA is a case. Its files are copied into a fresh temp dir, and the
# program runs there (that dir is its working directory), so paths in a case are relative to it.
#   args       the command line, one argument per line; without it: --batch --home home BOARD.NET
#   answers    standard input; without it the input is empty
#   setup      run by bash in the temp dir before the program, for inputs a file cannot hold
#              (a FIFO, a directory, a huge line); TESTDATA is exported for it
#   expected/  status; stdout; stderr when the run's standard error is fixed (--verbose), with
#              @RUN@ standing for the temp dir (the full path of the script);
#              stdout-has and stderr-has: lines that must occur in that stream; every other file
#              under expected/ is a file the run must leave, at the same path in the temp dir
# Afterwards the temp dir must hold exactly the case's inputs (after setup) with expected/ laid
# over them: no file missing, none extra (a leftover temporary fails), every byte the same.
#
# With SKELVANE_RUNNER set (scripts/wine-run.sh) the program is a Windows build run through it.
# The temp dir is then also known by its Windows name (Z:\tmp\...\run), which becomes @RUN@ as
# well, and a case may say where Windows differs, with the reason, in its file windows:
#   # REASON            why the lines below are needed (a path that the program joins itself is
#                       joined with "\" there)
#   skip: REASON        the first line: the case is left out (what Windows has no counterpart
#                       of: a FIFO, a device file)
#   any other line      a sed command applied to the expected standard output and error
#   expected-windows/   files laid over expected/ there (for bytes that no sed line can say)
set -u

prog=$(realpath "$1")
export TESTDATA=$(realpath "$2")
runner=${SKELVANE_RUNNER:-}
controls=(args answers setup expected expected-windows windows)
streams=(status stdout stderr stdout-has stderr-has)

# Lays out the inputs of case $1 in the dir $2 and runs the case's setup there.
prepare() {
  cp -a "$1/." "$2/"
  (cd "$2" && rm -rf "${controls[@]}")
  [[ ! -f $1/setup ]] || (cd "$2" && bash "$1/setup") || { echo "setup failed"; return 1; }
}

# Shows how the files $1 (expected) and $2 (actual) differ, with CR, NUL and the other control
# bytes made visible, and cut short for huge files.
show_diff() {
  diff -u --label "expected $3" --label "actual $3" <(cat -A "$1") <(cat -A "$2") |
    head -n 40 | cut -c 1-200
}

# Compares two trees: the same paths of the same kinds, and the same bytes in every regular file.
compare_trees() {
  local listing_a listing_b path same=0
  listing_a=$(cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort)
  listing_b=$(cd "$2" && find . -mindepth 1 -printf '%y %p\n' | sort)
  if [[ $listing_a != "$listing_b" ]]; then
    diff -u --label "expected files" --label "actual files" \
      <(echo "$listing_a") <(echo "$listing_b")
    same=1
  fi
  while IFS= read -r path; do
    if [[ -f $2/$path ]] && ! cmp -s "$1/$path" "$2/$path"; then
      show_diff "$1/$path" "$2/$path" "$path"
      same=1
    fi
  done < <(cd "$1" && find . -type f | sort)
  return $same
}

# Checks that every line of the file $1 occurs in the file $2.
check_has() {
  local line missing=0
  while IFS= read -r line; do
    if ! grep -qF -- "$line" "$2"; then
      echo "missing from $3: $line"
      missing=1
    fi
  done <"$1"
  return $missing
}

run_case() {
  local dir=$1 tmp=$2 ok=0 stream args=(--batch --home home BOARD.NET) input=/dev/null
  mkdir "$tmp/run" "$tmp/want" "$tmp/got"
  prepare "$dir" "$tmp/run" && prepare "$dir" "$tmp/want" || return 1
  cp -a "$dir/expected/." "$tmp/want/"
  # The streams expected, with the Windows differences applied.
  mkdir "$tmp/expect"
  for stream in "${streams[@]}"; do
    [[ ! -f $dir/expected/$stream ]] || cp "$dir/expected/$stream" "$tmp/expect/"
  done
  if [[ -n $runner && -d $dir/expected-windows ]]; then
    cp -a "$dir/expected-windows/." "$tmp/want/"
    for stream in "${streams[@]}"; do
      [[ ! -f $dir/expected-windows/$stream ]] || cp "$dir/expected-windows/$stream" "$tmp/expect/"
    done
  fi
  (cd "$tmp/want" && rm -f "${streams[@]}")
  if [[ -n $runner && -f $dir/windows ]]; then
    grep -v '^#\|^skip: ' "$dir/windows" >"$tmp/windows.sed"
    for stream in "${streams[@]}"; do
      [[ ! -f $tmp/expect/$stream ]] || sed -i -f "$tmp/windows.sed" "$tmp/expect/$stream"
    done
  fi
  [[ -f $dir/args ]] && mapfile -t args <"$dir/args"
  [[ -f $dir/answers ]] && input=$dir/answers

  # timeout: a report that blocks (a FIFO) must fail the case, not hang the suite.
  (cd "$tmp/run" && timeout 20 $runner "$prog" "${args[@]}") \
    <"$input" >"$tmp/got/stdout" 2>"$tmp/got/stderr"
  echo $? >"$tmp/got/status"
  sed -i "s|$tmp/run|@RUN@|g" "$tmp/got/stdout" "$tmp/got/stderr"
  if [[ -n $runner ]]; then
    local windows_run="Z:${tmp//\//\\}\\run"
    sed -i "s|${windows_run//\\/\\\\}|@RUN@|g" "$tmp/got/stdout" "$tmp/got/stderr"
  fi

  [[ -f $dir/expected/status ]] || { echo "expected/status is missing"; ok=1; }
  for stream in status stdout stderr; do
    local want=$tmp/expect/$stream got=$tmp/got/$stream
    if [[ -f $want ]] && ! cmp -s "$want" "$got"; then
      show_diff "$want" "$got" "$stream"
      ok=1
    fi
    if [[ -f $want-has ]]; then check_has "$want-has" "$got" "$stream" || ok=1; fi
  done
  compare_trees "$tmp/want" "$tmp/run" || ok=1
  return $ok
}

failed=()
wanted=("${@:3}")
for dir in "$TESTDATA"/*/; do
  name=$(basename "$dir")
  if ((${#wanted[@]})) && [[ " ${wanted[*]} " != *" $name "* ]]; then continue; fi
  if [[ -n $runner && -f $dir/windows ]] && head -n 1 "$dir/windows" | grep -q '^skip: '; then
    echo "skipped $name ($(head -n 1 "$dir/windows" | cut -c 7-))"
    continue
  fi
  tmp=$(mktemp -d)
  if details=$(run_case "${dir%/}" "$tmp" 2>&1); then
    echo "ok      $name"
  else
    echo "FAILED  $name"
    echo "$details"
    failed+=("$name")
  fi
  rm -rf "$tmp"
done

if ((${#failed[@]})); then
  echo "${#failed[@]} case(s) failed: ${failed[*]}"
  exit 1
fi
echo "all cases passed"
