#!/usr/bin/env bash
# Signal tests of the built program: bash SignalTest.sh SKELVANE GENERATOR
#
# A batch conversion gets SIGTERM, SIGINT, SIGHUP, SIGUSR1 or SIGQUIT while it waits for an
# answer, and SIGTERM at many moments of a big run (a board made by GENERATOR, with one library
# and one pin to ask). Every run must end by its signal (status 128 + its number, as the shell
# shows it), leave no temporary file, and leave the script and both databases either all as they
# were or all as a complete run leaves them. Where a mount namespace can hide the run's
# /proc/self/fd, the same runs write named temporary files, which the signal must remove.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"
ulimit -c 0  # SIGQUIT would leave a core file

prog=$(realpath "$1")
generator=$(realpath "$2")
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT

# The command that runs the program in the current directory, with named temporary files when
# $named is 1 (the run's /proc/PID/fd hidden under an empty file system).
named=0
hide_fd='mount -t tmpfs none /proc/$$/fd && exec "$0" "$@"'
run_prog() {
  if ((named)); then
    exec unshare -m --propagation private sh -c "$hide_fd" "$prog" "$@"
  fi
  exec "$prog" "$@"
}

files=(out/BOARD.SCR home/SKELVANE.ldf home/SKELVANE.pdf)

listing() {
  (cd "$1" && find . -mindepth 1 -not -name BOARD.NET -not -name 'run.*' -printf '%y %P\n' | sort)
}

save_state() {
  local f
  mkdir -p "$work/states/$2"
  for f in "${files[@]}"; do cp "$1/$f" "$work/states/$2/${f//\//_}"; done
}

# Sets last_states to a letter per file of dir $1 (B as before, A as after a complete run of
# board $2, X neither) and checks that no other name was left.
check() {
  local dir=$1 board=$2 what=$3 f name
  last_states=""
  for f in "${files[@]}"; do
    name=${f//\//_}
    if cmp -s "$dir/$f" "$work/states/$board/before/$name"; then
      last_states+=B
    elif cmp -s "$dir/$f" "$work/states/$board/after/$name"; then
      last_states+=A
    else
      last_states+=X
    fi
  done
  if [[ $(listing "$dir") != "$(cat "$work/states/$board/listing")" ]]; then
    fail "$what: the files left differ from those before the run"
    diff "$work/states/$board/listing" <(listing "$dir") | head -n 5
  fi
}

# ---- The boards --------------------------------------------------------------------------------
# small: four prompts, the libraries of 0805 and 0603, then the pins PRE and A.
lay_out_small() {
  mkdir -p "$1/home" "$1/out"
  printf '[Settings]\r\nDestPath=out\r\nRotation=R0\r\n[Header0]\r\nL0=GRID MM;\r\n' \
    >"$1/home/SKELVANE.INI"
  printf 'DIP14               TTL\r\n' >"$1/home/SKELVANE.ldf"
  printf '%-40s%-16s%s\r\n' 74LS74~DIP14 CLK 3 >"$1/home/SKELVANE.pdf"
  printf 'the script of an earlier run\r\n' >"$1/out/BOARD.SCR"
  {
    printf '<<< COMPONENT LIST >>>\r\n'
    printf '%-30s%-10s%s\r\n' 74LS74 U1 DIP14 10K R1 0805 100nF C1 0603
    printf '<<< WIRE LIST >>>\r\n[00001] CLK\r\n'
    printf '        %-16s%-8s%s\r\n' U1 '' CLK U1 '' PRE R1 '' A C1 2 B
  } >"$1/BOARD.NET"
}
small_answers='resc\ncapc\n4\n1\n'

# big: a generated board of 20,000 parts whose databases lack one library and one pin.
python3 "$generator" 20000 "$work/gen" >/dev/null || exit 1
removed_library=$(head -n 1 "$work/gen/SKELVANE.ldf" | tr -d '\r')
removed_pin=$(head -n 1 "$work/gen/SKELVANE.pdf" | tr -d '\r')
big_answers="${removed_library:20}\n${removed_pin:56}\n"
lay_out_big() {
  mkdir -p "$1/home" "$1/out"
  sed -E 's|^DestPath=[^\r]*|DestPath=out|' "$work/gen/SKELVANE.INI" >"$1/home/SKELVANE.INI"
  tail -n +2 "$work/gen/SKELVANE.ldf" >"$1/home/SKELVANE.ldf"
  tail -n +2 "$work/gen/SKELVANE.pdf" >"$1/home/SKELVANE.pdf"
  printf 'the script of an earlier run\r\n' >"$1/out/BOARD.SCR"
  ln -s "$work/gen/BOARD.NET" "$1/BOARD.NET"
}

# A complete run of board $1: the states before and after it.
reference_run() {
  local dir=$work/$1-reference start
  "lay_out_$1" "$dir"
  mkdir -p "$work/states/$1"
  listing "$dir" >"$work/states/$1/listing"
  save_state "$dir" "$1/before"
  start=$(date +%s%N)
  (cd "$dir" && run_prog --batch --home home BOARD.NET) <<<"$(printf "$2")" >"$dir/run.out" 2>&1
  local status=$?
  run_nanoseconds=$(($(date +%s%N) - start))
  if ((status != 0)) || ! tail -n 1 "$dir/run.out" | grep -qx 'Done.'; then
    fail "$1: the complete run failed"
    cat "$dir/run.out"
    return 1
  fi
  save_state "$dir" "$1/after"
  for f in "${files[@]}"; do
    cmp -s "$work/states/$1/before/${f//\//_}" "$work/states/$1/after/${f//\//_}" &&
      fail "$1: the complete run must change $f, or the test shows nothing"
  done
  rm -rf "$dir"
}

can_name=0
unshare -m --propagation private sh -c 'mount -t tmpfs none /proc/$$/fd' 2>/dev/null && can_name=1
((can_name)) || echo "SKIPPED named temporary files: no mount namespace here"

reference_run small "$small_answers" || exit 1
reference_run big "$big_answers" || exit 1
big_nanoseconds=$run_nanoseconds

for named in 0 1; do
  ((named == 0 || can_name)) || continue
  kind=$( ((named)) && echo "named temporaries" || echo "files without names")

  # ---- A signal at a prompt ----------------------------------------------------------------------
  for signal in TERM INT HUP USR1 QUIT; do
    for k in 1 3; do
      dir=$work/prompt
      rm -rf "$dir"
      lay_out_small "$dir"
      mkfifo "$dir/run.in"
      exec 3<>"$dir/run.in"
      (cd "$dir" && run_prog --batch --home home BOARD.NET) <"$dir/run.in" >"$dir/run.out" \
        2>"$dir/run.err" &
      pid=$!
      # Answers up to prompt k, which is left waiting.
      printf "$small_answers" | head -n $((k - 1)) >&3
      wait_for_prompts "$dir" "$k" $pid || fail "$kind, SIG$signal: prompt $k never came"
      if ((named)) && ! listing "$dir" | grep -q '\.tmp-'; then
        fail "$kind: no named temporary while the run waits at prompt $k"
      fi
      kill -s "$signal" $pid
      { wait $pid; } 2>/dev/null
      status=$?
      exec 3>&-
      rm "$dir/run.in"
      want=$((128 + $(kill -l "$signal")))
      ((status == want)) || fail "$kind, SIG$signal at prompt $k: status $status, not $want"
      check "$dir" small "$kind, SIG$signal at prompt $k"
      [[ $last_states == BBB ]] || fail "$kind, SIG$signal at prompt $k: files changed ($last_states)"
    done
  done
  passed "$kind: SIGTERM, SIGINT, SIGHUP, SIGUSR1 and SIGQUIT at a prompt change nothing"

  # ---- SIGTERM during a big run -------------------------------------------------------------------
  # Moments spread over the run and its end. Each run gets its answers at once; a few signals
  # are sent twice, in case the first one lands while the commit holds signals back.
  moments=16
  declare -A outcomes=()
  for ((i = 0; i < moments; i++)); do
    dir=$work/big-$i
    lay_out_big "$dir"
    delay=$(awk -v t="$big_nanoseconds" -v i="$i" -v n="$moments" \
      'BEGIN { printf "%.4f", t * (i + 0.5) / (n - 3) / 1e9 }')
    (cd "$dir" && run_prog --batch --home home BOARD.NET) <<<"$(printf "$big_answers")" \
      >"$dir/run.out" 2>&1 &
    pid=$!
    sleep "$delay"
    kill -TERM $pid 2>/dev/null
    ((i % 3 == 0)) && kill -TERM $pid 2>/dev/null
    { wait $pid; } 2>/dev/null
    status=$?
    check "$dir" big "$kind, SIGTERM after ${delay}s"
    case $last_states in
      BBB) ((status == 143)) || fail "$kind, SIGTERM after ${delay}s: nothing changed, status $status" ;;
      AAA) ((status == 143 || status == 0)) || fail "$kind, SIGTERM after ${delay}s: status $status" ;;
      *) fail "$kind, SIGTERM after ${delay}s: half committed ($last_states, status $status)" ;;
    esac
    outcomes[$last_states/$status]=$((${outcomes[$last_states/$status]:-0} + 1))
    rm -rf "$dir"
  done
  summary=""
  for s in "${!outcomes[@]}"; do summary+=" $s:${outcomes[$s]}"; done
  ((${outcomes[BBB/143]:-0} > 0)) || fail "$kind: no signal came before the commit"
  passed "$kind: SIGTERM at $moments moments of a run of $((big_nanoseconds / 1000000)) ms;" \
    "files/status:$summary"
  unset outcomes

  # ---- "-": the copy of standard input and the script held for standard output ----------------
  # A signal while standard input is still read, while the commit waits for the home's lock,
  # and while the script is copied to a standard output that nobody reads: the private folder
  # of the streams goes with the run.
  dir=$work/streams
  rm -rf "$dir"
  lay_out_big "$dir"  # answered from a sheet, so that the run commits its answers
  mkdir "$dir/tmp"
  "$prog" --check --home "$dir/home" "$dir/BOARD.NET" >"$dir/sheet.tsv" 2>/dev/null
  fill "$dir/sheet.tsv" >"$dir/filled.tsv"
  mkfifo "$dir/run.in" "$dir/run.out"
  streams_end() {  # $1: what, $2: the signal, $3: the pid
    kill -s "$2" "$3"
    { wait "$3"; } 2>/dev/null
    local status=$? want=$((128 + $(kill -l "$2")))
    ((status == want)) || fail "$kind, - $1: status $status, not $want"
    [[ -z $(ls -A "$dir/tmp") ]] || { fail "$kind, - $1: left $(ls -A "$dir/tmp")"; }
    exec 3>&- 4<&-
    rm -rf "${dir:?}/tmp/"*
  }
  wait_for() {  # $1: a pattern of the run's standard error, $2: the pid
    local i
    for ((i = 0; i < 3000; i++)); do
      grep -q "$1" "$dir/run.err" 2>/dev/null && return 0
      kill -0 "$2" 2>/dev/null || return 1
      sleep 0.01
    done
    return 1
  }

  exec 3<>"$dir/run.in" 4<>"$dir/run.out"
  head -c 1000 "$work/gen/BOARD.NET" >&3  # the rest never comes
  (cd "$dir" && TMPDIR=$dir/tmp run_prog -b --home home -o - -) <"$dir/run.in" >/dev/null \
    2>"$dir/run.err" &
  pid=$!
  for ((i = 0; i < 3000; i++)); do
    [[ -n $(find "$dir/tmp" -name STDIN.NET) ]] && break
    sleep 0.01
  done
  [[ -n $(find "$dir/tmp" -name STDIN.NET) ]] || fail "$kind, -: the copy never began"
  streams_end "read from standard input" INT $pid

  exec 3<>"$dir/run.in" 4<>"$dir/run.out"
  exec 5>"$dir/home/.SKELVANE.lock"
  flock 5  # another run's lock
  (cd "$dir" && TMPDIR=$dir/tmp run_prog -b --home home --answers filled.tsv -o - -) \
    <"$work/gen/BOARD.NET" >/dev/null 2>"$dir/run.err" 5>&- &
  pid=$!
  wait_for 'note: waiting for' $pid || fail "$kind, -: the run never waited for the lock"
  streams_end "waiting for the lock" TERM $pid
  exec 5>&-

  exec 3<>"$dir/run.in" 4<>"$dir/run.out"  # a reader of the script that reads nothing
  (cd "$dir" && TMPDIR=$dir/tmp run_prog -b --home home --answers filled.tsv -o - -) \
    <"$work/gen/BOARD.NET" >"$dir/run.out" 2>"$dir/run.err" &
  pid=$!
  wait_for '^Done\.$' $pid || fail "$kind, -: the run never got to Done."
  sleep 0.2
  streams_end "writing the script" HUP $pid
  passed "$kind: a signal removes the folder of standard input and output"
done

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all signal tests passed"
