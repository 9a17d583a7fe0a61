#!/usr/bin/env bash
# Hostile runs of the built program: bash AttackTest.sh SKELVANE GENERATOR
#
# A table of attacks on a batch conversion: signals at a prompt, a report that changes while the
# run waits, answers with control bytes, closed standard streams, a database or script that is a
# symbolic link, and too little memory for a generated board. Every run must either end with
# "Done." and leave the files exactly as an undisturbed run does, or fail with a message and leave
# every file exactly as it was. No run may leave a name behind that was not there before.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"
ulimit -c 0

prog=$(realpath "$1")
generator=$(realpath "$2")
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT
cases=0

files=(out/BOARD.SCR home/SKELVANE.ldf home/SKELVANE.pdf)

# The settings, the databases and the script of an earlier run, and a report with four prompts:
# the libraries of 0805 and 0603, then the pins PRE and A.
lay_out() {
  mkdir -p "$1/home" "$1/out"
  printf '[Settings]\r\nDestPath=out\r\nRotation=R0\r\n[Header0]\r\nL0=GRID MM;\r\n' \
    >"$1/home/SKELVANE.INI"
  printf 'DIP14               TTL\r\n' >"$1/home/SKELVANE.ldf"
  printf '%-40s%-16s%s\r\n' 74LS74~DIP14 CLK 3 >"$1/home/SKELVANE.pdf"
  printf 'the script of an earlier run\r\n' >"$1/out/BOARD.SCR"
  small_report >"$1/BOARD.NET"
}
small_report() {
  printf '<<< COMPONENT LIST >>>\r\n'
  printf '%-30s%-10s%s\r\n' 74LS74 U1 DIP14 10K R1 0805 100nF C1 0603
  printf '<<< WIRE LIST >>>\r\n[00001] CLK\r\n'
  printf '        %-16s%-8s%s\r\n' U1 '' CLK U1 '' PRE R1 '' A C1 2 B
}
answers='resc\ncapc\n4\n1\n'

# Every name under dir $1 with its kind (links as links), except the run's own logs.
listing() {
  (cd "$1" && find . -mindepth 1 -not -name 'run.*' -printf '%y %P\n' | sort)
}

# The contents of the three files of dir $1, through any links, and its listing.
snapshot() {
  local f
  for f in "${files[@]}"; do
    printf '== %s\n' "$f"
    od -An -c "$1/$f"
  done
  printf '== names\n'
  listing "$1"
}

# The verdict on a run in dir $1 ($2 names the case) that ended with status $3: "done" (status 0,
# "Done." last, files as the reference run leaves them) or "failed" (another status, a message
# on standard error or "Conversion stopped.", files as before). $4, when given, is the outcome
# the case must have; $5 a line standard error must hold.
judge() {
  local dir=$1 what=$2 status=$3 want=${4:-} line=${5:-} now
  cases=$((cases + 1))
  now=$(snapshot "$dir")
  if ((status == 0)); then
    tail -n 1 "$dir/run.out" | grep -qx 'Done.' || fail "$what: status 0 without Done."
    [[ $now == "$done_state" ]] || fail "$what: Done., but the files differ from an undisturbed run's"
    outcome=done
  else
    [[ -s $dir/run.err ]] || ((status > 128)) || fail "$what: status $status without a message"
    [[ $now == "$before_state" ]] || {
      fail "$what: status $status, but the files changed"
      diff <(echo "$before_state") <(echo "$now") | head -n 8
    }
    outcome=failed
  fi
  [[ -z $want || $outcome == "$want" ]] || fail "$what: $outcome (status $status), not $want"
  [[ -z $line ]] || grep -qxF -- "$line" "$dir/run.err" || {
    fail "$what: standard error lacks '$line'"
    cat "$dir/run.err"
  }
}

# The reference: the states before and after an undisturbed run.
dir=$work/reference
lay_out "$dir"
before_state=$(snapshot "$dir")
(cd "$dir" && "$prog" --batch --home home BOARD.NET) <<<"$(printf "$answers")" \
  >"$dir/run.out" 2>"$dir/run.err" || { fail "the undisturbed run failed"; exit 1; }
done_state=$(snapshot "$dir")
[[ $done_state != "$before_state" ]] || { fail "the undisturbed run changed nothing"; exit 1; }

# Starts a run in a fresh dir $1 that reads its answers from a FIFO held open on descriptor 3.
start_waiting_run() {
  dir=$1
  rm -rf "$dir"
  lay_out "$dir"
  mkfifo "$dir/run.fifo"
  exec 3<>"$dir/run.fifo"
  (cd "$dir" && exec "$prog" --batch --home home BOARD.NET) <"$dir/run.fifo" >"$dir/run.out" \
    2>"$dir/run.err" &
  pid=$!
}

finish_waiting_run() {
  { wait $pid; } 2>/dev/null
  status=$?
  exec 3>&-
  rm -f "$dir/run.fifo"
}

# ---- Signals at a prompt -----------------------------------------------------------------------
for signal in TERM INT HUP USR1 USR2 ALRM; do
  start_waiting_run "$work/signal"
  printf 'resc\n' >&3
  wait_for_prompts "$dir" 2 $pid || fail "SIG$signal: the second prompt never came"
  kill -s "$signal" $pid
  finish_waiting_run
  judge "$dir" "SIG$signal at a prompt" $status failed
  ((status == 128 + $(kill -l "$signal"))) || fail "SIG$signal at a prompt: status $status"
done
passed "signals at a prompt"

# ---- The report changes while the run waits --------------------------------------------------
# How the report is changed: rewritten in place, replaced by another file, its time changed only.
change_report() {
  case $1 in
    rewritten) small_report | sed 's/10K   /22K   /' >"$dir/BOARD.NET" ;;
    replaced) small_report >"$dir/new.NET" && mv "$dir/new.NET" "$dir/BOARD.NET" ;;
    touched) touch -d '2001-01-01 00:00' "$dir/BOARD.NET" ;;
    grown) printf '[00002] MORE\r\n' >>"$dir/BOARD.NET" ;;
  esac
}
for how in rewritten replaced touched grown; do
  for k in 1 4; do
    start_waiting_run "$work/changed"
    printf "$answers" | head -n $((k - 1)) >&3
    wait_for_prompts "$dir" "$k" $pid || fail "report $how: prompt $k never came"
    change_report "$how"
    printf "$answers" | tail -n +"$k" >&3
    finish_waiting_run
    judge "$dir" "report $how at prompt $k" $status failed \
      "skelvane: BOARD.NET: changed during the run"
    grep -qx 'Conversion stopped.' "$dir/run.out" || fail "report $how at prompt $k: not stopped"
  done
done
passed "a report changed during the run stops it"

# ---- Answers with control bytes ----------------------------------------------------------------
# Each hostile answer comes before the good one at its prompt: refused, it is asked again.
hostile=('re\tsc' 're\rsc' 're\033sc' 're\177sc' 're\000sc' '\tresc' 'resc\v' 'resc\f'
  '\001' '\r' '\r\r')
pin_hostile=('4\t' '\t4' '4\033' '\1774' '4\000' '4\r5' '\0004')
for bad in "${hostile[@]}" "${pin_hostile[@]}"; do
  dir=$work/control
  rm -rf "$dir"
  lay_out "$dir"
  if [[ " ${pin_hostile[*]} " == *" $bad "* ]]; then
    input="resc\ncapc\n$bad\n4\n1\n"
  else
    input="$bad\nresc\ncapc\n4\n1\n"
  fi
  printf "$input" >"$dir/run.in"
  (cd "$dir" && "$prog" --batch --home home BOARD.NET) <"$dir/run.in" >"$dir/run.out" \
    2>"$dir/run.err"
  status=$?
  rm "$dir/run.in"
  judge "$dir" "answer '$bad'" $status done
  n=$(grep -c '^Enter ' "$dir/run.err")
  ((n == 5)) || fail "answer '$bad': $n prompts, not 5: it was not asked again"
done
# A line ended by CR LF is the answer without them.
dir=$work/control
rm -rf "$dir"
lay_out "$dir"
printf 'resc\r\ncapc\r\n4\r\n1\r\n' >"$dir/run.in"
(cd "$dir" && "$prog" --batch --home home BOARD.NET) <"$dir/run.in" >"$dir/run.out" 2>"$dir/run.err"
status=$?
rm "$dir/run.in"
judge "$dir" "answers ended by CR LF" $status done
passed "answers with control bytes are asked again"

# ---- Closed standard streams -------------------------------------------------------------------
# stream; how the run must end
for row in "0:failed" "1:done" "2:done" "1 2:done"; do
  closed=${row%%:*}
  dir=$work/closed
  rm -rf "$dir"
  lay_out "$dir"
  printf "$answers" >"$dir/run.in"
  redirections=""
  for fd in $closed; do redirections+=" $fd>&-"; done
  # Standard error closed says nothing; what the run printed is judged by its files and status.
  (cd "$dir" && eval "exec $redirections" && exec "$prog" --batch --home home BOARD.NET) \
    <"$dir/run.in" >"$dir/run.out" 2>"$dir/run.err"
  status=$?
  [[ $closed == *2* ]] && echo "(closed)" >>"$dir/run.err"
  [[ $closed == *1* ]] && ((status == 0)) && echo "Done." >"$dir/run.out"
  rm "$dir/run.in"
  judge "$dir" "descriptors $closed closed" $status "${row#*:}"
done
passed "closed standard streams"

# ---- A database or script that is a symbolic link ----------------------------------------------
dir=$work/links
rm -rf "$dir"
lay_out "$dir"
mkdir "$dir/shared"
for f in "${files[@]}"; do
  mv "$dir/$f" "$dir/shared/${f##*/}"
  ln -s "$dir/shared/${f##*/}" "$dir/$f"
done
before_links=$(listing "$dir")
(cd "$dir" && "$prog" --batch --home home BOARD.NET) <<<"$(printf "$answers")" >"$dir/run.out" \
  2>"$dir/run.err"
status=$?
cases=$((cases + 1))
((status == 0)) || fail "linked files: status $status"
[[ $(listing "$dir") == "$before_links" ]] || fail "linked files: the links did not stay"
now=$(snapshot "$dir")
[[ ${now%%== names*} == "${done_state%%== names*}" ]] ||
  fail "linked files: what the links lead to differs from an undisturbed run's files"
passed "a database or script that is a symbolic link stays one"

# ---- Too little memory -------------------------------------------------------------------------
# A generated board under stepped limits of address space: each run is done or fails with one
# message, never ends by a signal. Sanitizer builds reserve more address space than any limit.
if ! (ulimit -v 400000) 2>/dev/null; then
  echo "SKIPPED too little memory: ulimit -v is not allowed here"
elif nm -C "$prog" 2>/dev/null | grep -q __asan_init || ldd "$prog" | grep -q libasan; then
  echo "SKIPPED too little memory: a sanitizer build"
else
  python3 "$generator" 20000 "$work/gen" >/dev/null || exit 1
  sed -i -E 's|^DestPath=[^\r]*|DestPath=out|' "$work/gen/SKELVANE.INI"
  big_dir() {
    rm -rf "$1"
    mkdir -p "$1/home" "$1/out"
    cp "$work/gen/SKELVANE."* "$1/home/"
    printf 'the script of an earlier run\r\n' >"$1/out/BOARD.SCR"
    ln -s "$work/gen/BOARD.NET" "$1/BOARD.NET"
  }
  dir=$work/memory
  big_dir "$dir"
  before_state=$(snapshot "$dir")
  (cd "$dir" && "$prog" --batch --home home BOARD.NET) </dev/null >"$dir/run.out" 2>"$dir/run.err" ||
    fail "the generated board did not convert"
  done_state=$(snapshot "$dir")
  out_of_memory=0
  for limit in $(seq 7000 400 13000) 16000 24000; do
    big_dir "$dir"
    (ulimit -v $limit && cd "$dir" && exec "$prog" --batch --home home BOARD.NET) </dev/null \
      >"$dir/run.out" 2>"$dir/run.err"
    status=$?
    ((status > 128)) && fail "limit ${limit} KB: ended by signal $((status - 128))"
    judge "$dir" "limit ${limit} KB" $status
    if grep -qx 'skelvane: out of memory' "$dir/run.err"; then
      out_of_memory=$((out_of_memory + 1))
      ((status == 1)) || fail "limit ${limit} KB: out of memory with status $status"
      (($(grep -vc '^skelvane: note: ' "$dir/run.err") == 1)) ||
        fail "limit ${limit} KB: more than one message"
    fi
  done
  ((out_of_memory > 0)) || fail "no limit ran out of memory in the run: the test shows nothing"
  passed "too little memory: $out_of_memory limits ran out, each with one message"
fi

if ((failures)); then
  echo "$failures check(s) failed in $cases cases"
  exit 1
fi
echo "all $cases attacks held"
