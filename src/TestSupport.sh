# Helpers shared by the shell tests of the built program; sourced, not run.

failures=0
reported=0

# Counts a failed check and says what failed.
fail() {
  echo "FAILED  $*"
  failures=$((failures + 1))
}

# Says "ok" for a group of checks when none of them failed since the last group.
passed() {
  ((failures == reported)) && echo "ok      $*"
  reported=$failures
}

# Waits until standard error of the run in dir $1 (its file run.err) holds $2 prompts, while the
# process $3 lives. Returns 1 when the process ends first or after 30 s.
wait_for_prompts() {
  local i n
  for ((i = 0; i < 3000; i++)); do
    n=$(grep -c '^Enter ' "$1/run.err" 2>/dev/null)
    ((${n:-0} >= $2)) && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# The resolution sheet $1 with every answer filled in, as a program would fill it: the row's
# suggestion, or a library named after the row's number, or pin number 1.
fill() {
  awk -F'\t' 'BEGIN { OFS = "\t" }
    NR == 1 { print; next }
    { $8 = $6 != "" ? $6 : ($1 == "library" ? "LIB" NR : "1"); print }' "$1"
}
