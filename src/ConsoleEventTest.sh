#!/usr/bin/env bash
# Ctrl+C in the console of the Windows build: bash ConsoleEventTest.sh SKELVANE.EXE TESTDATA
#
# The program runs in a terminal (script(1) gives Wine a console), through SKELVANE_RUNNER, on the
# fixtures that stop at a prompt; their answers are typed, and at the prompt after the last one
# Ctrl+C is. The run must end as Windows ends a process by Ctrl+C (status 0xC000013A, which the
# shell sees as 58), with every file as it was and no temporary left. The command replaces the
# shell that script(1) starts: a shell left waiting would itself be ended by the terminal's SIGINT
# (dash, the usual /bin/sh, is) and report 130 whatever the program did.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"

prog=$(realpath "$1")
testdata=$(realpath "$2")
runner=${SKELVANE_RUNNER:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

snapshot() { (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort); }

# Types the answers of case $1, one at each prompt, then Ctrl+C at the next; the console's
# output goes to the file $2. Gives up after 60 s.
type_answers() {
  local answer n=0 i
  wait_prompts() {
    for ((i = 0; i < 6000; i++)); do
      (($(grep -ao 'Enter ' "$2" 2>/dev/null | wc -l) >= $1)) && return 0
      sleep 0.01
    done
    return 1
  }
  if [[ -f $1/answers ]]; then
    while IFS= read -r answer; do
      n=$((n + 1))
      wait_prompts $n "$2" || return
      printf '%s\r' "$answer"
    done <"$1/answers"
  fi
  wait_prompts $((n + 1)) "$2" || return
  printf '\003'
  sleep 5  # the console stays open until the program has ended
}

for name in stop-at-library-prompt stop-at-pin-prompt; do
  dir=$work/$name
  mkdir "$dir"
  cp -a "$testdata/$name/." "$dir/"
  (cd "$dir" && rm -rf args answers setup expected windows)
  before=$(snapshot "$dir")
  type_answers "$testdata/$name" "$work/$name.out" |
    script -qefc "cd '$dir' && exec $runner '$prog' --batch --home home BOARD.NET" "$work/$name.out" \
      >/dev/null 2>&1
  status=$?
  [[ $status == 58 ]] || fail "$name: exit status $status, not that of Ctrl+C"
  grep -q 'Enter ' "$work/$name.out" || fail "$name: no prompt was reached"
  [[ $(snapshot "$dir") == "$before" ]] || fail "$name: the files differ from those before the run"
  passed "$name: Ctrl+C at a prompt"
done
((failures == 0))
