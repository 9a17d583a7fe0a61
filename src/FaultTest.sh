#!/usr/bin/env bash
# Kill tests of the built program: bash FaultTest.sh SKELVANE
#
# A batch conversion is killed with SIGKILL while it waits for an answer (its standard input is a
# FIFO that this script holds open) and at many moments while it writes the script of a big
# report. After every kill the script and both databases must each be byte for byte either as
# they were before the run or as a complete run leaves them, never anything in between, and no
# temporary file may be left behind. A run whose answers end early must change nothing. Then the
# same run meets files it may not write (as an ordinary user: the superuser may write anything)
# and, where the run's /proc/self/fd can be hidden, the fallback to named temporary files, which
# carry the process id, so that the next run removes those of a run killed outright.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"

prog=$(realpath "$1")
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT
# Where the file system gives no files without a name (O_TMPFILE, 020200000 on most Linux
# machines) or there is no /proc to name them by, the program falls back on named temporary files,
# which a kill leaves behind: then they are tolerated. Perl is part of every Debian system.
named_temporaries=1
if [[ -d /proc/self/fd ]] &&
  perl -e 'sysopen(my $f, $ARGV[0], 020200000 | 1, 0600) or exit 1' "$work"; then
  named_temporaries=0
else
  echo "NOTE    no files without a name here: temporary files that a kill leaves are tolerated"
fi

# The settings, the databases and the script of an earlier run.
lay_out() {
  mkdir -p "$1/home" "$1/out"
  printf '[Settings]\r\nDestPath=out\r\nRotation=R0\r\nPosIncX=10\r\nPosIncY=-10\r\nPosMaxX=90\r\n[Header0]\r\nL0=GRID MM;\r\n[Footer1]\r\nL0=WRITE %%N.brd;\r\n' \
    >"$1/home/SKELVANE.INI"
  printf 'DIP14               TTL\r\n' >"$1/home/SKELVANE.ldf"
  printf '%-40s%-16s%s\r\n' 74LS74~DIP14 CLK 3 >"$1/home/SKELVANE.pdf"
  printf 'the script of an earlier run\r\n' >"$1/out/BOARD.SCR"
}

# Four prompts: the libraries of 0805 and 0603, then the pins PRE and A.
small_report() {
  printf '<<< COMPONENT LIST >>>\r\n'
  printf '%-30s%-10s%s\r\n' 74LS74 U1 DIP14 10K R1 0805 100nF C1 0603
  printf '<<< WIRE LIST >>>\r\n[00001] CLK\r\n'
  printf '        %-16s%-8s%s\r\n' U1 '' CLK U1 '' PRE R1 '' A C1 2 B
}
small_answers=(resc capc 4 1)

# 1001 components and 200,000 pin lines in 2,000 nets; one library and one pin are asked for first.
big_report() {
  awk 'BEGIN {
    printf "<<< COMPONENT LIST >>>\r\n"
    for (i = 1; i <= 1000; i++) printf "%-30s%-10s%s\r\n", "74LS00", "U" i, "DIP14"
    printf "%-30s%-10s%s\r\n", "10K", "R1", "0805"
    printf "<<< WIRE LIST >>>\r\n[00000] FIRST\r\n        %-16s%-8s%s\r\n", "U1", "", "NEW"
    for (n = 1; n <= 2000; n++) {
      printf "[%05d] N%d\r\n", n, n
      for (p = 1; p <= 100; p++) printf "        %-16s%-8s%s\r\n", "U" (n * 7 + p) % 1000 + 1, p, "P" p
    }
  }'
}
big_answers=(resc 5)

files=(out/BOARD.SCR home/SKELVANE.ldf home/SKELVANE.pdf)

# Every name under the run's directory with its kind, except the report and the run's own logs.
# The home's lock file is left by a run killed outright while it held the lock (the next holder
# takes it over), so it does not count.
listing() {
  (cd "$1" && find . -mindepth 1 -not -name BOARD.NET -not -name 'run.*' \
    -not -name '.SKELVANE.lock' -printf '%y %P\n' | sort)
}

# Saves the three files of dir $1 as $work/states/$2.
save_state() {
  local f
  mkdir -p "$work/states/$2"
  for f in "${files[@]}"; do cp "$1/$f" "$work/states/$2/${f//\//_}"; done
}

# Checks dir $1 after a run of report $3 that was killed or stopped ($2 names the moment): each
# file is as it was or as a complete run leaves it, and no temporary file is left. Sets
# last_states to a letter per file: B as before, A as after.
check() {
  local dir=$1 what=$2 report=$3 f name state states=""
  for f in "${files[@]}"; do
    name=${f//\//_}
    if cmp -s "$dir/$f" "$work/states/$report/before/$name"; then
      state=B
    elif cmp -s "$dir/$f" "$work/states/$report/after/$name"; then
      state=A
    else
      state=X
      fail "$what: $f is neither as before nor as after a complete run"
    fi
    states+=$state
  done
  if ((named_temporaries)); then
    find "$dir" -name '.*.tmp-*' -delete
  fi
  if [[ $(listing "$dir") != "$before_listing" ]]; then
    fail "$what: the files left differ from those before the run"
    diff <(echo "$before_listing") <(listing "$dir") | head -n 10
  fi
  last_states=$states
}

# A complete run of report $1: the states before and after it, and the names it leaves (the same
# as before, since all three files existed).
reference_run() {
  local dir=$work/$1-reference
  lay_out "$dir"
  ln -s "$work/$1.NET" "$dir/BOARD.NET"
  before_listing=$(listing "$dir")
  save_state "$dir" "$1/before"
  local start
  start=$(date +%s%N)
  (cd "$dir" && "$prog" --batch --home home BOARD.NET) <"$work/$1.answers" >"$dir/run.out" 2>&1
  local status=$?
  run_nanoseconds=$(($(date +%s%N) - start))
  if ((status != 0)) || ! grep -qx 'Done.' "$dir/run.out"; then
    fail "$1: the complete run failed"
    cat "$dir/run.out"
    return 1
  fi
  save_state "$dir" "$1/after"
  [[ $(listing "$dir") == "$before_listing" ]] || fail "$1: a complete run left other files"
  for f in "${files[@]}"; do
    cmp -s "$work/states/$1/before/${f//\//_}" "$work/states/$1/after/${f//\//_}" &&
      fail "$1: the complete run must change $f, or the test shows nothing"
  done
  rm -rf "$dir"
}

small_report >"$work/small.NET"
printf '%s\n' "${small_answers[@]}" >"$work/small.answers"
big_report >"$work/big.NET"
printf '%s\n' "${big_answers[@]}" >"$work/big.answers"

# ---- Killed at each prompt ---------------------------------------------------------------------
reference_run small || exit 1
for ((k = 1; k <= ${#small_answers[@]}; k++)); do
  dir=$work/prompt-$k
  lay_out "$dir"
  ln -s "$work/small.NET" "$dir/BOARD.NET"
  mkfifo "$dir/run.in"
  exec 3<>"$dir/run.in"  # held open for writing too, so the run waits instead of seeing the end
  (cd "$dir" && exec "$prog" --batch --home home BOARD.NET) <"$dir/run.in" >"$dir/run.out" \
    2>"$dir/run.err" &
  pid=$!
  for ((a = 0; a < k - 1; a++)); do
    wait_for_prompts "$dir" $((a + 1)) $pid || break
    echo "${small_answers[a]}" >&3
  done
  if ! wait_for_prompts "$dir" "$k" $pid; then
    fail "prompt $k never came"
    cat "$dir/run.out" "$dir/run.err"
  fi
  # While the run waits, the files it has begun must have no names.
  extra=$(diff <(echo "$before_listing") <(listing "$dir") | grep '^>')
  [[ -z $extra ]] || ((named_temporaries)) || fail "waiting at prompt $k, files have names: $extra"
  kill -KILL $pid
  { wait $pid; } 2>/dev/null
  exec 3>&-
  check "$dir" "killed at prompt $k" small
  [[ $last_states == BBB ]] || fail "killed at prompt $k: files changed ($last_states)"
  rm -rf "$dir"
done
passed "killed at each of ${#small_answers[@]} prompts"

# Answers that end before the last prompt: the run stops and commits nothing.
dir=$work/answers-end
lay_out "$dir"
ln -s "$work/small.NET" "$dir/BOARD.NET"
printf '%s\n' "${small_answers[@]:0:${#small_answers[@]}-1}" >"$dir/run.in"
(cd "$dir" && "$prog" --batch --home home BOARD.NET) <"$dir/run.in" >"$dir/run.out" 2>&1
status=$?
((status == 1)) || fail "answers that end early: status $status, not 1"
grep -qx 'Conversion stopped.' "$dir/run.out" || fail "answers that end early: no 'Conversion stopped.'"
rm "$dir/run.in"
check "$dir" "answers that end early" small
[[ $last_states == BBB ]] || fail "answers that end early: files changed ($last_states)"
passed "answers that end early change nothing"

# ---- Killed while writing a big script ---------------------------------------------------------
reference_run big || exit 1
kills=40
killed=0
declare -A outcomes=()
for ((i = 0; i < kills; i++)); do
  dir=$work/kill-$i
  lay_out "$dir"
  ln -s "$work/big.NET" "$dir/BOARD.NET"
  # Moments spread over the length of a complete run, and a few after its end.
  delay=$(awk -v t="$run_nanoseconds" -v i="$i" -v n="$kills" \
    'BEGIN { printf "%.4f", t * i / (n - 10) / 1e9 }')
  (cd "$dir" && exec "$prog" --batch --home home BOARD.NET) <"$work/big.answers" \
    >"$dir/run.out" 2>&1 &
  pid=$!
  sleep "$delay"
  kill -KILL $pid 2>/dev/null
  { wait $pid; } 2>/dev/null
  status=$?
  ((status == 137)) && killed=$((killed + 1))
  # Even a file without a name is given one for the moment of its rename: a kill right then
  # leaves it, named after the killed process, for the next run in that folder to remove.
  if ((status == 137 && !named_temporaries)); then
    leftover=$(cd "$dir" && find . -name '.*.tmp-*' -printf '%P\n')
    if [[ -n $leftover ]]; then
      (cd "$dir" && "$prog" --batch --home home BOARD.NET) <"$work/big.answers" >/dev/null 2>&1
      again=$(cd "$dir" && find . -name '.*.tmp-*' -printf '%P\n')
      [[ -z $again ]] || fail "killed after ${delay}s: the next run left $again"
      check "$dir" "killed after ${delay}s, then run again" big
      [[ $last_states == AAA ]] || fail "killed after ${delay}s, then run again: $last_states"
      rm -rf "$dir"
      continue
    fi
  fi
  check "$dir" "killed after ${delay}s (status $status)" big
  outcomes[$last_states]=$((${outcomes[$last_states]:-0} + 1))
  rm -rf "$dir"
done
summary=""
for s in "${!outcomes[@]}"; do summary+=" $s:${outcomes[$s]}"; done
((killed > 0)) || fail "no kill came before the run ended"
passed "$kills kills over a run of $((run_nanoseconds / 1000000)) ms, $killed of them before" \
  "its end; script, library map, pin definitions (B as before, A as after):$summary"

# ---- Files that may not be written -------------------------------------------------------------
# As an ordinary user: the superuser may write read-only files and directories.
as_user=()
if (($(id -u) == 0)); then
  if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  elif command -v runuser >/dev/null && runuser -u nobody -- true; then
    as_user=(runuser -u nobody --)
  fi
fi
if (($(id -u) == 0)) && ((${#as_user[@]} == 0)); then
  echo "SKIPPED unwritable files: no way to run as an ordinary user"
elif (($(id -u) == 0)) && ! "${as_user[@]}" test -x "$prog"; then
  echo "SKIPPED unwritable files: the ordinary user cannot run $prog"
else
  chmod 755 "$work"
  # what; the modes to set (path=mode ...); status; the lines the log must hold
  unwritable() {
    local what=$1 modes=$2 want_status=$3 line status
    shift 3
    dir=$work/unwritable
    rm -rf "$dir"
    lay_out "$dir"
    cp "$work/small.NET" "$dir/BOARD.NET"
    chmod -R a+rwX "$dir"
    before_listing=$(listing "$dir")
    for m in $modes; do chmod "${m#*=}" "$dir/${m%=*}"; done
    (cd "$dir" && "${as_user[@]}" "$prog" --batch --home home BOARD.NET) \
      <"$work/small.answers" >"$dir/run.out" 2>&1
    status=$?
    ((status == want_status)) || fail "$what: status $status, not $want_status"
    for line in "$@"; do
      grep -qxF -- "$line" "$dir/run.out" || fail "$what: the log lacks '$line'"
    done
    chmod -R u+rwX "$dir"
    check "$dir" "$what" small
    [[ ${last_states:1} == BB ]] || fail "$what: a database changed ($last_states)"
  }
  unwritable "read-only databases" "home/SKELVANE.ldf=444 home/SKELVANE.pdf=444" 3 \
    "Couldn't create home/SKELVANE.ldf" "Couldn't create home/SKELVANE.pdf" "Done."
  unwritable "read-only home" "home=555" 3 \
    "Couldn't create home/SKELVANE.ldf" "Couldn't create home/SKELVANE.pdf" "Done."
  unwritable "read-only script" "out/BOARD.SCR=444" 1 "Couldn't create out/BOARD.SCR"
  [[ $last_states == BBB ]] || fail "read-only script: a file changed ($last_states)"
  unwritable "read-only script directory" "out=555" 1 "Couldn't create out/BOARD.SCR"
  [[ $last_states == BBB ]] || fail "read-only script directory: a file changed ($last_states)"
  passed "read-only databases, home, script and script directory, as an ordinary user"
fi

# ---- Without /proc/self/fd: named temporary files ----------------------------------------------
# The run's own /proc/PID/fd is hidden under an empty file system (the rest of /proc stays, as the
# sanitizers need it). That takes a mount namespace, which only the superuser (or a privileged
# container) gets.
hide_fd='mount -t tmpfs none /proc/$$/fd && exec "$0" --batch --home home BOARD.NET'
if unshare -m --propagation private sh -c 'mount -t tmpfs none /proc/$$/fd' 2>/dev/null; then
  dir=$work/no-proc
  lay_out "$dir"
  ln -s "$work/small.NET" "$dir/BOARD.NET"
  mkfifo "$dir/run.in"
  exec 3<>"$dir/run.in"
  (cd "$dir" && exec unshare -m --propagation private sh -c "$hide_fd" "$prog") \
    <"$dir/run.in" >"$dir/run.out" 2>"$dir/run.err" &
  pid=$!
  wait_for_prompts "$dir" 1 $pid || fail "without /proc/self/fd: the first prompt never came"
  grep -q '^> f out/\.BOARD\.SCR\.tmp-' < <(diff <(echo "$before_listing") <(listing "$dir")) ||
    fail "without /proc/self/fd: no named temporary file for the script"
  printf '%s\n' "${small_answers[@]}" >&3
  wait $pid
  status=$?
  exec 3>&-
  rm "$dir/run.in"
  ((status == 0)) || fail "without /proc/self/fd: status $status"
  check "$dir" "without /proc/self/fd" small
  [[ $last_states == AAA ]] || fail "without /proc/self/fd: not as a complete run leaves it ($last_states)"
  passed "without /proc/self/fd, named temporary files"

  # A run killed outright leaves its named temporary, which carries its process id; the next run
  # in that folder finds the process gone and removes it.
  lay_out "$dir"
  rm -f "$dir/run.out" "$dir/run.err"  # else the last run's prompts would count before this one's
  mkfifo "$dir/run.in"
  exec 3<>"$dir/run.in"
  (cd "$dir" && exec unshare -m --propagation private sh -c "$hide_fd" "$prog") \
    <"$dir/run.in" >"$dir/run.out" 2>"$dir/run.err" &
  pid=$!
  wait_for_prompts "$dir" 1 $pid || fail "killed without /proc/self/fd: the first prompt never came"
  kill -KILL $pid
  wait $pid 2>/dev/null
  exec 3>&-
  rm "$dir/run.in"
  left=$(diff <(echo "$before_listing") <(listing "$dir") | grep '^> f out/\.BOARD\.SCR\.tmp-[0-9]*-')
  [[ -n $left ]] || fail "killed without /proc/self/fd: no named temporary with a process id left"
  printf '%s\n' "${small_answers[@]}" | (cd "$dir" && "$prog" --batch --home home BOARD.NET) \
    >"$dir/run.out" 2>"$dir/run.err" || fail "the run after a kill: status $?"
  [[ $(listing "$dir") == "$before_listing" ]] ||
    fail "the run after a kill left the killed run's temporary: $(listing "$dir" | grep tmp)"
  passed "the temporary of a killed run is removed by the next run"
else
  echo "SKIPPED without /proc/self/fd: no mount namespace here"
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all kill tests passed"
