#!/usr/bin/env bash
# The files of a run, end to end: bash FilesTest.sh SKELVANE
#
# Outputs that are also another file of the run, the home's lock, links planted in a home that
# others may write, the program without its own place, UTF-8 report names, standard output that
# fails, the resolution sheet's reader, the reason after every "Couldn't open" and "Couldn't
# create", files that are no report, control bytes on standard error, hard and dangling links,
# and where --lint and --check take their settings from. Every run that is refused must leave
# every file exactly as it was.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/TestSupport.sh"

prog=$(realpath "$1")
work=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT

# A home h/ with settings and both databases, an earlier script in out/, and a report with two
# questions: the library of 0805, then the pin CLK of U1.
lay_out() {
  rm -rf "$1"
  mkdir -p "$1/h" "$1/out"
  printf '[Settings]\r\nDestPath=out\r\n' >"$1/h/SKELVANE.INI"
  printf 'DIP14               TTL\r\n' >"$1/h/SKELVANE.ldf"
  printf '%-40s%-16s%s\r\n' 74LS74~DIP14 PRE 4 >"$1/h/SKELVANE.pdf"
  printf 'the script of an earlier run\r\n' >"$1/out/B.SCR"
  printf '<<< COMPONENT LIST >>>\r\n%-30s%-10s%s\r\n%-30s%-10s%s\r\n' \
    74LS74 U1 DIP14 10K R1 0805 >"$1/B.NET"
  printf '<<< WIRE LIST >>>\r\n[00001] CLK\r\n        %-16s%-8s%s\r\n        %-16s%-8s%s\r\n' \
    U1 '' CLK R1 1 '' >>"$1/B.NET"
}
answers=$'resc\n3\n'

# Every name under dir $1 with its kind and, for files, its bytes: what a refused run must keep.
snapshot() {
  (cd "$1" && find . -mindepth 1 -not -name 'run.*' -printf '%y %p %l\n' | sort &&
    find . -type f -not -name 'run.*' -print0 | sort -z | xargs -0 -r md5sum)
}

# Runs the program in dir $1 with the arguments after it, the answers on standard input; sets
# status, and leaves run.out and run.err in the dir.
run_in() {
  local dir=$1
  shift
  (cd "$dir" && "$prog" "$@") <<<"$answers" >"$dir/run.out" 2>"$dir/run.err"
  status=$?
}

# Checks that standard error of the run in dir $1 holds the line $2 ($3 names the case).
err_has() {
  grep -qxF -- "$2" "$1/run.err" || {
    fail "$3: standard error lacks '$2'"
    sed 's/^/        /' "$1/run.err" | head -n 8
  }
}

# ---- Outputs that are another file of the run ---------------------------------------------------
# the options after -b --home h; the line standard error must hold (status 2, nothing changed)
dir=$work/clash
identity_cases=(
  "--summary h/SKELVANE.ldf B.NET|skelvane: h/SKELVANE.ldf: is also the library map (h/SKELVANE.ldf)"
  "--summary h/SKELVANE.pdf B.NET|skelvane: h/SKELVANE.pdf: is also the pin definitions (h/SKELVANE.pdf)"
  "--summary h/SKELVANE.INI B.NET|skelvane: h/SKELVANE.INI: is also the settings file (h/SKELVANE.INI)"
  "--summary B.NET B.NET|skelvane: B.NET: is also the report (B.NET)"
  "--summary link.json B.NET|skelvane: link.json: is also the library map (h/SKELVANE.ldf)"
  "--summary hard.json B.NET|skelvane: hard.json: is also the library map (h/SKELVANE.ldf)"
  "--summary out/B.SCR B.NET|skelvane: out/B.SCR: is also the script (out/B.SCR)"
  "--summary out/NEW.SCR -o out/NEW.SCR B.NET|skelvane: out/NEW.SCR: is also the script (out/NEW.SCR)"
  "--summary h/.SKELVANE.lock B.NET|skelvane: h/.SKELVANE.lock: is also the lock file (h/.SKELVANE.lock)"
  "-o h/SKELVANE.ldf B.NET|skelvane: h/SKELVANE.ldf: is also the library map (h/SKELVANE.ldf)"
  "-o ./h/SKELVANE.ldf B.NET|skelvane: ./h/SKELVANE.ldf: is also the library map (h/SKELVANE.ldf)"
  "-o h//SKELVANE.pdf B.NET|skelvane: h//SKELVANE.pdf: is also the pin definitions (h/SKELVANE.pdf)"
  "-o h/SKELVANE.INI B.NET|skelvane: h/SKELVANE.INI: is also the settings file (h/SKELVANE.INI)"
  "-o link.json B.NET|skelvane: link.json: is also the library map (h/SKELVANE.ldf)"
  "-o sheet.tsv --answers sheet.tsv B.NET|skelvane: sheet.tsv: is also the resolution sheet (sheet.tsv)"
  "--summary sheet.tsv --answers sheet.tsv B.NET|skelvane: sheet.tsv: is also the resolution sheet (sheet.tsv)"
)
for row in "${identity_cases[@]}"; do
  lay_out "$dir"
  ln -s h/SKELVANE.ldf "$dir/link.json"
  ln "$dir/h/SKELVANE.ldf" "$dir/hard.json"
  printf 'kind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer\n' >"$dir/sheet.tsv"
  before=$(snapshot "$dir")
  read -ra args <<<"${row%%|*}"
  run_in "$dir" -b --home h "${args[@]}"
  ((status == 2)) || fail "${row%%|*}: status $status, not 2"
  err_has "$dir" "${row#*|}" "${row%%|*}"
  [[ $(snapshot "$dir") == "$before" ]] || fail "${row%%|*}: files changed"
done
# A run that fails before it could check its files still writes no summary over one of them.
lay_out "$dir"
before=$(snapshot "$dir")
run_in "$dir" -b --home h --summary h/SKELVANE.ldf MISSING.NET
((status == 1)) || fail "a failed run's summary: status $status, not 1"
[[ $(snapshot "$dir") == "$before" ]] || fail "a failed run's summary: files changed"
# A summary elsewhere is written once the status is known, and says it.
run_in "$dir" -b --home h --summary s.json B.NET
((status == 0)) && grep -q '"exit_status": 0' "$dir/s.json" || fail "a summary beside the run"
passed "no output is another file of the run"

# ---- Standard output by a name ------------------------------------------------------------------
# /dev/stdout (or /dev/fd/1) is written as -o - is, into a file or a pipe, and checked as every
# output is; any other output that is no regular file is refused with the way to standard output.
lay_out "$dir"
run_in "$dir" -b --home h -o want.scr B.NET
mv "$dir/want.scr" "$work/want.scr"
lay_out "$dir"
run_in "$dir" -b --home h -o /dev/stdout B.NET
((status == 0)) && cmp -s "$dir/run.out" "$work/want.scr" || fail "-o /dev/stdout into a file"
err_has "$dir" "Output File Name : /dev/stdout" "-o /dev/stdout"
err_has "$dir" "Done." "-o /dev/stdout"
lay_out "$dir"
(cd "$dir" && "$prog" -b --home h -o /dev/fd/1 B.NET <<<"$answers" 2>"$dir/run.err" | cat) \
  >"$work/piped.scr"
cmp -s "$work/piped.scr" "$work/want.scr" || fail "-o /dev/fd/1 into a pipe"
lay_out "$dir"
before=$(snapshot "$dir")
(cd "$dir" && "$prog" -b --home h -o /dev/stdout B.NET) <<<"$answers" >>"$dir/B.NET" 2>"$dir/run.err"
status=$?
((status == 2)) || fail "-o /dev/stdout >>B.NET: status $status, not 2"
err_has "$dir" "skelvane: /dev/stdout: is also the report (B.NET)" "-o /dev/stdout >>B.NET"
[[ $(snapshot "$dir") == "$before" ]] || fail "-o /dev/stdout >>B.NET: files changed"
for output in /dev/stdout -; do
  for target in B.NET h/SKELVANE.ldf; do
    before=$(snapshot "$dir")
    (cd "$dir" && "$prog" -b --home h -o "$output" B.NET) <<<"$answers" >>"$dir/$target" \
      2>"$dir/run.err"
    status=$?
    ((status == 2)) || fail "-o $output >>$target: status $status, not 2"
    [[ $(snapshot "$dir") == "$before" ]] || fail "-o $output >>$target: files changed"
  done
done
err_has "$dir" "skelvane: standard output: is also the library map (h/SKELVANE.ldf)" "-o - >>ldf"
# The summary or the picture into a pipe, the log then on standard error; never two outputs there.
for output in "--summary -" "--preview /dev/stdout"; do
  lay_out "$dir"
  # shellcheck disable=SC2086
  (cd "$dir" && "$prog" -b --home h $output B.NET <<<"$answers" 2>"$dir/run.err" | cat) \
    >"$work/piped.txt"
  case $output in
    --summary*) grep -q '"exit_status": 0' "$work/piped.txt" ;;
    *) head -n 1 "$work/piped.txt" | grep -q '^<?xml' ;;
  esac || fail "$output into a pipe"
  err_has "$dir" "Done." "$output into a pipe"
  cmp -s "$dir/out/B.SCR" "$work/want.scr" || fail "$output into a pipe: the script"
done
before=$(snapshot "$dir")
run_in "$dir" -b --home h --summary - --preview - B.NET
((status == 2)) || fail "two outputs to standard output: status $status, not 2"
err_has "$dir" "skelvane: only one of the script, the summary and the preview can go to standard output" \
  "two outputs to standard output"
(cd "$dir" && "$prog" -b --home h --summary - B.NET) <<<"$answers" >>"$dir/B.NET" 2>"$dir/run.err"
status=$?
((status == 2)) || fail "--summary - >>B.NET: status $status, not 2"
err_has "$dir" "skelvane: standard output: is also the report (B.NET)" "--summary - >>B.NET"
[[ $(snapshot "$dir") == "$before" ]] || fail "outputs to standard output refused: files changed"
mkfifo "$dir/fifo"
before=$(snapshot "$dir")
for output in /dev/null fifo; do
  run_in "$dir" -b --home h -o "$output" B.NET
  ((status == 1)) || fail "-o $output: status $status, not 1"
  err_has "$dir" "skelvane: $output: not a regular file (-o - writes the script to standard output)" \
    "-o $output"
  [[ $(snapshot "$dir") == "$before" ]] || fail "-o $output: files changed"
done
passed "standard output by a name or by -, and outputs that are no regular file"

# ---- The home's lock ----------------------------------------------------------------------------
# what stands at h/.SKELVANE.lock; its reason (status 3, nothing committed)
dir=$work/lock
for row in "link|is a symbolic link, not a lock file" "directory|Is a directory"; do
  lay_out "$dir"
  if [[ ${row%%|*} == link ]]; then ln -s elsewhere "$dir/h/.SKELVANE.lock"; else mkdir "$dir/h/.SKELVANE.lock"; fi
  before=$(snapshot "$dir")
  run_in "$dir" -b --home h B.NET
  ((status == 3)) || fail "a lock that is a ${row%%|*}: status $status, not 3"
  err_has "$dir" "skelvane: h/.SKELVANE.lock: ${row#*|}" "a lock that is a ${row%%|*}"
  [[ $(snapshot "$dir") == "$before" ]] || fail "a lock that is a ${row%%|*}: files changed"
done
# A lock held by another: the run waits and says so, then commits when it is let go.
lay_out "$dir"
touch "$dir/h/.SKELVANE.lock"
flock "$dir/h/.SKELVANE.lock" sleep 2 &
holder=$!
sleep 0.2
run_in "$dir" -b --home h B.NET
wait $holder
((status == 0)) || fail "a held lock: status $status after it was let go"
err_has "$dir" "skelvane: note: waiting for h/, locked by another run" "a held lock"
# A signal while it waits ends the run at once, with nothing committed.
lay_out "$dir"
touch "$dir/h/.SKELVANE.lock"
before=$(snapshot "$dir")
flock "$dir/h/.SKELVANE.lock" sleep 5 &
holder=$!
sleep 0.2
(cd "$dir" && exec "$prog" -b --home h B.NET) <<<"$answers" >"$dir/run.out" 2>"$dir/run.err" &
pid=$!
for ((i = 0; i < 300; i++)); do
  grep -q 'waiting for' "$dir/run.err" && break
  sleep 0.01
done
started=$SECONDS
kill -TERM $pid
wait $pid
status=$?
kill $holder 2>/dev/null
wait $holder 2>/dev/null
((status == 128 + 15)) || fail "a signal while waiting: status $status, not by SIGTERM"
((SECONDS - started < 2)) || fail "a signal while waiting: the run did not end at once"
[[ $(snapshot "$dir") == "$before" ]] || fail "a signal while waiting: files changed"
passed "no commit without the lock"

# ---- Links planted in a home others may write ---------------------------------------------------
# the home's mode, owner and group; whether its link is followed
dir=$work/planted
planted_cases=(
  "1777 root root|refused" "0777 root root|refused" "0770 root nogroup|refused"
  "0700 nobody root|refused" "0770 root root|followed" "0700 root root|followed"
)
for row in "${planted_cases[@]}"; do
  read -r mode owner group <<<"${row%%|*}"
  lay_out "$dir"
  printf 'the victim file\r\n' >"$dir/victim"
  rm "$dir/h/SKELVANE.ldf"
  ln -s ../victim "$dir/h/SKELVANE.ldf"
  chown "$owner:$group" "$dir/h" && chmod "$mode" "$dir/h" || { fail "cannot make a home $row"; continue; }
  answers=$'ttl\nresc\n3\n'  # the victim is no library map: DIP14 is asked too
  run_in "$dir" -b --home h B.NET
  answers=$'resc\n3\n'
  if [[ ${row#*|} == refused ]]; then
    ((status == 3)) || fail "a planted link, home $row: status $status, not 3"
    err_has "$dir" "skelvane: note: h/ may be written by other users: its symbolic links are not followed" "home $row"
    err_has "$dir" "skelvane: h/SKELVANE.ldf: a symbolic link in a folder other users may write: not followed" "home $row"
    [[ $(cat "$dir/victim") == $'the victim file\r' && -L $dir/h/SKELVANE.ldf ]] ||
      fail "a planted link, home $row: the link or its target changed"
  else
    # Shared on purpose: the link is followed as it always was.
    ((status == 0)) && grep -q '^0805' "$dir/victim" && [[ -L $dir/h/SKELVANE.ldf ]] ||
      fail "a link in a home $row: status $status, or not followed"
  fi
done
passed "no links planted by others"

# ---- Without the program's own place ------------------------------------------------------------
# Without /proc the program cannot know where it lies: it must not take the current folder. (A
# sanitized program cannot start without /proc at all.)
if ldd "$prog" 2>/dev/null | grep -q libasan; then
  echo "NOTE    a sanitized program: the run without /proc is not tried"
elif unshare -m true 2>/dev/null; then
  dir=$work/place
  lay_out "$dir"
  printf '#!/bin/sh\necho planted >planted.out\n' >"$dir/skelvane-window"
  chmod +x "$dir/skelvane-window"
  cp "$dir/h/SKELVANE.INI" "$dir/SKELVANE.INI"
  (cd "$dir" && DISPLAY=:0 unshare -m sh -c 'mount -t tmpfs none /proc && exec "$0" B.NET' "$prog") \
    >"$dir/run.out" 2>"$dir/run.err"
  status=$?
  ((status == 2)) && [[ ! -e $dir/planted.out ]] || fail "the window without /proc: status $status"
  grep -q "own place is unknown" "$dir/run.err" || fail "the window without /proc: no message"
  # Batch mode takes the per-user home, never the settings planted in the current folder.
  (cd "$dir" && XDG_CONFIG_HOME=$dir/xdg unshare -m sh -c \
    'mount -t tmpfs none /proc && exec "$0" -b B.NET' "$prog") <<<$'ttl\nresc\n3\n' \
    >"$dir/run.out" 2>"$dir/run.err"
  status=$?
  ((status == 0)) && [[ -f $dir/xdg/skelvane/SKELVANE.ldf ]] ||
    fail "batch without /proc: status $status, or not in the per-user home"
  err_has "$dir" "skelvane: note: no settings file at $dir/xdg/skelvane/SKELVANE.INI: every part is placed at (0 0), with no header or footer (and no default installed)" "batch without /proc"
  passed "the program's own place is never the current folder"
else
  echo "NOTE    no mount namespace here: the run without /proc is not tried"
fi

# ---- UTF-8 report names -------------------------------------------------------------------------
# the report's name; LongNames; the script that must be written
dir=$work/utf8
for row in "Über.NET|0|out/ÜBER.SCR" "日本語テスト.NET|0|out/日本.SCR" "Ünïcödé.NET|0|out/ÜNïCö.SCR" \
  "日本語テスト.NET|1|out/日本語テスト.SCR"; do
  IFS='|' read -r name long script <<<"$row"
  lay_out "$dir"
  ((long)) && printf 'LongNames=1\r\n' >>"$dir/h/SKELVANE.INI"
  mv "$dir/B.NET" "$dir/$name"
  run_in "$dir" -b --home h --summary s.json "$name"
  ((status == 0)) && [[ -f $dir/$script ]] || fail "$name: status $status, no $script"
  grep -qF "\"script\": \"$script\"" "$dir/s.json" || fail "$name: the summary names another script"
done
passed "script names from UTF-8 report names"

# ---- Standard output that fails -----------------------------------------------------------------
dir=$work/stdout
lay_out "$dir"
before=$(snapshot "$dir")
(cd "$dir" && "$prog" -b --home h B.NET) <<<"$answers" >/dev/full 2>"$dir/run.err"
status=$?
((status == 1)) || fail "standard output full: status $status, not 1"
err_has "$dir" "skelvane: standard output: No space left on device" "standard output full"
[[ $(snapshot "$dir") == "$before" ]] || fail "standard output full: files changed"
passed "a failed standard output stops the run"

# ---- The resolution sheet -----------------------------------------------------------------------
# what the sheet is; the line standard error must hold (status 2, nothing asked)
dir=$work/sheet
sheet_cases=(
  "missing|skelvane: none.tsv: No such file or directory"
  "directory|skelvane: none.tsv: Is a directory"
  "fifo|skelvane: none.tsv: Not a regular file"
  "zero|skelvane: none.tsv: Not a regular file"
  "binary|skelvane: none.tsv:1: the header line must come first: kind\\tpackage\\ttype\\tpin\\treferences\\tsuggestion\\twhy\\tanswer"
)
for row in "${sheet_cases[@]}"; do
  lay_out "$dir"
  case ${row%%|*} in
    directory) mkdir "$dir/none.tsv" ;;
    fifo) mkfifo "$dir/none.tsv" ;;
    zero) ln -s /dev/zero "$dir/none.tsv" ;;
    binary) head -c 100000 /dev/zero | tr '\0' 'x' >"$dir/none.tsv" ;;
  esac
  run_in "$dir" -b --home h --answers none.tsv B.NET
  ((status == 2)) || fail "a sheet that is ${row%%|*}: status $status, not 2"
  err_has "$dir" "${row#*|}" "a sheet that is ${row%%|*}"
  ! grep -q '^Enter' "$dir/run.err" || fail "a sheet that is ${row%%|*}: a question was asked"
done
# A byte order mark before the header is skipped, and the answers taken.
lay_out "$dir"
printf '\xEF\xBB\xBFkind\tpackage\ttype\tpin\treferences\tsuggestion\twhy\tanswer\nlibrary\t0805\t\t\tR1\t\t\tRESC\npin\tDIP14\t74LS74\tCLK\tU1\t\t\t3\n' \
  >"$dir/bom.tsv"
(cd "$dir" && "$prog" -b --home h --answers bom.tsv B.NET) </dev/null >"$dir/run.out" 2>"$dir/run.err"
status=$?
((status == 0)) && ! grep -q '^Enter' "$dir/run.err" || fail "a sheet with a byte order mark: status $status"
passed "the sheet's reader"

# ---- Reasons ------------------------------------------------------------------------------------
# the options after -b; the reason line; the status
dir=$work/reasons
reason_cases=(
  "--home h MISSING.NET|skelvane: MISSING.NET: No such file or directory|1"
  "--home h -o nowhere/B.SCR B.NET|skelvane: nowhere/B.SCR: No such file or directory|1"
  "--home file/h B.NET|skelvane: file/h/: Not a directory|2"
  "--home h -o out B.NET|skelvane: out: Is a directory|1"
)
for row in "${reason_cases[@]}"; do
  IFS='|' read -r options line want <<<"$row"
  lay_out "$dir"
  touch "$dir/file"
  read -ra args <<<"$options"
  run_in "$dir" -b "${args[@]}"
  ((status == want)) || fail "$options: status $status, not $want"
  err_has "$dir" "$line" "$options"
  ! grep -q '^Enter' "$dir/run.err" || fail "$options: a question was asked"
done
# A missing home is made at the first answer kept, for its owner alone.
lay_out "$dir"
answers=$'ttl\nresc\n3\n'
run_in "$dir" -b --home new/home B.NET
answers=$'resc\n3\n'
((status == 0)) && [[ $(stat -c %a "$dir/new/home") == 700 && -f $dir/new/home/SKELVANE.ldf ]] ||
  fail "a missing home: status $status"
err_has "$dir" "skelvane: note: new/home/ does not exist: made (mode 0700) when the run keeps its answers; no settings file at new/home/SKELVANE.INI: every part is placed at (0 0), with no header or footer" "a missing home"
passed "every failure with its reason"

# ---- Files that are no report -------------------------------------------------------------------
dir=$work/report
for kind in other binary; do
  lay_out "$dir"
  if [[ $kind == other ]]; then
    printf '(export (version D)\n  (components\n    (comp (ref R1))))\n' >"$dir/B.NET"
  else
    head -c 4096 /dev/urandom >"$dir/B.NET"
  fi
  before=$(snapshot "$dir")
  run_in "$dir" -b --home h --strict B.NET
  ((status == 1)) || fail "a $kind file: status $status, not 1"
  err_has "$dir" "skelvane: B.NET: not a wire-list report (no '<<< Component List >>>' line)" "a $kind file"
  [[ $(snapshot "$dir") == "$before" ]] || fail "a $kind file: files changed"
done
passed "a file that is no report is refused"

# ---- Control bytes on standard error ------------------------------------------------------------
dir=$work/control
lay_out "$dir"
printf '<<< COMPONENT LIST >>>\r\n%-30s%-10s%s\r\n<<< WIRE LIST >>>\r\n[00001] N\x1b[2J\r\n        %-16s%-8s%s\r\n' \
  '10K' R1 $'08\x1b]0;x\x0705' R1 1 '' >"$dir/B.NET"
run_in "$dir" -b --home h B.NET
! grep -q $'\x1b' "$dir/run.err" && ! grep -q $'\x07' "$dir/run.err" ||
  fail "control bytes reached standard error raw"
grep -qF 'Component : 08\x1b]0;X\x0705' "$dir/run.err" || fail "the prompt does not show \\x1b"
passed "control bytes are escaped on standard error"

# ---- Hard and dangling links --------------------------------------------------------------------
dir=$work/links
lay_out "$dir"
ln "$dir/h/SKELVANE.ldf" "$dir/copy.ldf"
run_in "$dir" -b --home h B.NET
((status == 0)) || fail "a hard-linked database: status $status"
err_has "$dir" "skelvane: note: h/SKELVANE.ldf has other names (hard links): they keep the old contents" "a hard-linked database"
lay_out "$dir"
mkdir "$dir/shared"
rm "$dir/h/SKELVANE.pdf"
ln -s ../shared/pins.pdf "$dir/h/SKELVANE.pdf"
run_in "$dir" -b --home h B.NET
((status == 0)) && [[ -L $dir/h/SKELVANE.pdf ]] && grep -q CLK "$dir/shared/pins.pdf" ||
  fail "a dangling database link: status $status, or the file it names not made"
passed "hard and dangling links"

# ---- Where --lint and --check take their settings from ------------------------------------------
dir=$work/settings
lay_out "$dir"
printf 'LongNames=1\r\n' >>"$dir/h/SKELVANE.INI"
for command in --lint --check; do
  args=("$command" --home h)
  [[ $command == --check ]] && args+=(B.NET)
  run_in "$dir" "${args[@]}"
  err_has "$dir" "skelvane: note: settings from h/SKELVANE.INI" "$command"
done
# A first run's home: the installed default, which the first run would copy there.
(cd "$dir" && XDG_CONFIG_HOME=$dir/xdg "$prog" --check B.NET) >"$dir/run.out" 2>"$dir/run.err"
grep -q "^skelvane: note: settings from .*SKELVANE.INI (.*xdg/skelvane/SKELVANE.INI is made from it at the first run)$" "$dir/run.err" ||
  fail "--check of a first run's home does not read the default settings"
[[ ! -e $dir/xdg ]] || fail "--check made the home"
passed "--lint and --check say where their settings come from"

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
