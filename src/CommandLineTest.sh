#!/usr/bin/env bash
# The built program's command line and start-up: bash CommandLineTest.sh BUILD_DIR [no-window]
#
# Installs the build into a fresh root (the tree a package unpacks) and runs the installed
# program from there: every form of option, the first run in an empty per-user home, the window
# started in the program's place (unless the build has no window), no Qt loaded without a
# window, and failing standard streams.
set -u

build=$(realpath "$1")
window=${2:-window}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# No system-wide default but the ones a case names.
export XDG_CONFIG_DIRS=$tmp/no-system
failures=0

fail() {
  echo "FAILED  $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$tmp/root" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; exit 1; }
prog=$tmp/root/bin/skelvane

# A small board: one package of each library, one named pin; answers for an empty home.
mkdir -p "$tmp/work/ex"
printf '%s\r\n' '<<< COMPONENT LIST >>>' \
  '74LS74                        U1        DIP14' \
  '10K                           R1        0805' \
  '<<< WIRE LIST >>>' '[00001] CLK' \
  '        U1                      CLK' \
  '        R1              1       A' >"$tmp/work/BOARD.NET"
cp "$tmp/work/BOARD.NET" "$tmp/work/-dash.NET"
printf 'ttl\nresc\n3\n' >"$tmp/answers"
# A home that knows the board, so that no question is asked.
printf '%-20s%s\r\n' DIP14 TTL 0805 RESC >"$tmp/work/ex/SKELVANE.ldf"
printf '%-40s%-16s%s\r\n' '74LS74~DIP14' CLK 3 >"$tmp/work/ex/SKELVANE.pdf"

# One row a case: the arguments (split on blanks), the exit status, a text that standard error
# or output must hold ("" for none).
cases=(
  "-bv --home=ex BOARD.NET|0|skelvane: note: script written to $tmp/work/BOARD.SCR"
  "--verb --bat --home ex BOARD.NET|0|GetPin"
  "BOARD.NET --home ex --batch|0|Output File Name : BOARD.SCR"
  "-b --home ex -o out.scr BOARD.NET|0|Output File Name : out.scr"
  "-b --home ex -oother.scr BOARD.NET|0|Output File Name : other.scr"
  "-bo joined.scr --home ex BOARD.NET|0|Output File Name : joined.scr"
  "--batch --output=eq.scr --home ex BOARD.NET|0|Output File Name : eq.scr"
  "-b --home ex -- -dash.NET|0|Output File Name : -DASH.SCR"
  "-b --home ex -o BOARD.NET BOARD.NET|2|Couldn't create BOARD.NET"
  "-b --home ex -q -o quiet.scr BOARD.NET|0|"
  "-bq --home ex --verbose BOARD.NET|2|--quiet and --verbose do not go together"
  "-b --home ex -stylesheet x.qss BOARD.NET|2|option '-stylesheet' belongs to the window"
  "-b --home ex -|2|a report from standard input (-) needs --output FILE, or -o - for"
  "-|2|a report from standard input (-) is for --batch and --check"
  "-h|0|Usage: skelvane [OPTION]... [REPORT]"
  "--he|0|Usage: skelvane [OPTION]... [REPORT]"
  "-V|0|License MIT"
  "--x|2|skelvane: unrecognized option '--x'"
  "--=x|2|skelvane: unrecognized option '--=x'"
  "-b --fast=1 BOARD.NET|2|skelvane: unrecognized option '--fast=1'"
  "-bx BOARD.NET|2|skelvane: invalid option -- 'x'"
  "--h|2|skelvane: option '--h' is ambiguous; possibilities: '--home' '--help'"
  "--batch=yes BOARD.NET|2|skelvane: option '--batch' doesn't allow an argument"
  "-b BOARD.NET --home|2|skelvane: option '--home' requires an argument"
  "-b BOARD.NET -o|2|skelvane: option requires an argument -- 'o'"
  "-b --home= BOARD.NET|2|skelvane: option '--home' needs a non-empty DIR"
  "-b|2|--batch needs a report"
  "-b BOARD.NET -- -dash.NET|2|--batch takes one report"
  "-v BOARD.NET|2|--verbose, --quiet, --output, --answers, --strict, --summary and --preview belong to --batch"
  "BOARD.NET -- -dash.NET|2|give at most one report"
)
for row in "${cases[@]}"; do
  IFS='|' read -r args want text <<<"$row"
  read -ra argv <<<"$args"
  # Without a display: every usage error is found before the window is needed.
  (cd "$tmp/work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=$tmp/nobody \
    "$prog" "${argv[@]}") </dev/null >"$tmp/out" 2>"$tmp/err"
  status=$?
  if [[ $status != "$want" ]]; then
    fail "$args: status $status, not $want"; cat "$tmp/err"
  elif [[ -n $text ]] && ! grep -qF -- "$text" "$tmp/out" "$tmp/err"; then
    fail "$args: no '$text' in"; cat "$tmp/out" "$tmp/err"
  fi
done
for f in out.scr other.scr joined.scr eq.scr -DASH.SCR quiet.scr; do
  [[ -f $tmp/work/$f ]] || fail "no script $f written"
done
[[ $(head -c 4 "$tmp/work/BOARD.NET") == "<<< " ]] || fail "--output overwrote the report"

# --strict: a board whose check warns still commits and ends with 5; a clean one ends with 0.
# --summary: a JSON document that names the run, its counts and its warnings.
printf '%s\r\n' '<<< COMPONENT LIST >>>' \
  '74LS74                        U1        DIP14' \
  '<<< WIRE LIST >>>' '[00001] CLK' \
  '        U1                      CLK' >"$tmp/work/WARN.NET"
for row in "WARN.NET|--strict|5" "WARN.NET||0" "BOARD.NET|--strict|0"; do
  IFS='|' read -r report strict want <<<"$row"
  rm -f "$tmp/work/WARN.SCR" "$tmp/work/run.json"
  (cd "$tmp/work" && HOME=$tmp/nobody "$prog" -b $strict --summary run.json --home ex "$report") \
    </dev/null >/dev/null 2>"$tmp/err"
  status=$?
  [[ $status == "$want" ]] || { fail "$report $strict: status $status, not $want"; cat "$tmp/err"; }
  warnings=0
  [[ $report == WARN.NET ]] && warnings=1
  [[ $report == BOARD.NET || -f $tmp/work/WARN.SCR ]] || fail "$report $strict: no script committed"
  [[ $(grep -c '^skelvane: warning: ' "$tmp/err") == "$warnings" ]] ||
    { fail "$report $strict: not $warnings warning lines"; cat "$tmp/err"; }
  python3 - "$tmp/work/run.json" "$report" "$want" "$warnings" <<'PY' || fail "$report $strict: summary"
import json, sys
path, report, status, warnings = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
s = json.load(open(path, encoding="utf-8"))
script = report.replace(".NET", ".SCR")
parts = 1 if report == "WARN.NET" else 2
want = {"report": report, "script": script, "layout": "narrow", "result": "done",
        "exit_status": status}
problems = [k for k, v in want.items() if s.get(k) != v]
c = s["counts"]
if (c["parts"], c["nets"], c["pin_lines"], c["warnings"]) != (parts, 1, parts, warnings):
    problems.append("counts %r" % c)
if c["questions"] != 0 or c["answers_from_sheet"] != 0 or c["libraries"] != parts:
    problems.append("counts %r" % c)
if [w["kind"] for w in s["warnings"]] != ["single-pin-nets"] * warnings:
    problems.append("warnings %r" % s["warnings"])
if warnings and (s["warnings"][0]["nets"] != ["CLK"] or s["warnings"][0]["report_line"] != 4):
    problems.append("warning %r" % s["warnings"][0])
if s["files_committed"] != [script]:
    problems.append("files %r" % s["files_committed"])
if problems:
    print(problems)
    sys.exit(1)
PY
done

# --quiet: no log and no notes, but the questions and the warnings.
(cd "$tmp/work" && HOME=$tmp/nobody "$prog" -bq --home ex WARN.NET) \
  </dev/null >"$tmp/out" 2>"$tmp/err"
[[ ! -s $tmp/out ]] && ! grep -q 'note:' "$tmp/err" && grep -q '^skelvane: warning: ' "$tmp/err" ||
  { fail "--quiet"; cat "$tmp/out" "$tmp/err"; }
(cd "$tmp/work" && HOME=$tmp/nobody "$prog" -bq --home "$tmp/nobody" BOARD.NET) \
  </dev/null >"$tmp/out" 2>"$tmp/err"
[[ $? == 1 && ! -s $tmp/out ]] && grep -q '^Enter Library' "$tmp/err" ||
  { fail "--quiet hid the question"; cat "$tmp/out" "$tmp/err"; }
# "-": the report from standard input, the script to standard output (the log then goes to
# standard error); the same script as from the files. A question stops a run whose report is
# standard input, as the end of input would. No temporary folder is left.
mkdir "$tmp/tmpdir"
export TMPDIR=$tmp/tmpdir
(cd "$tmp/work" && "$prog" -b --home ex -o - - <BOARD.NET >"$tmp/stdout.scr" 2>"$tmp/err")
status=$?
(cd "$tmp/work" && "$prog" -b --home ex -o file.scr BOARD.NET) </dev/null >/dev/null 2>&1
[[ $status == 0 ]] && cmp -s "$tmp/stdout.scr" "$tmp/work/file.scr" && grep -qx 'Done.' "$tmp/err" ||
  { fail "-o - -: status $status"; cat "$tmp/err"; }
# The log names the streams as the command line did, never their copies.
grep -qx 'Input File : -' "$tmp/err" && grep -qx 'Output File Name : -' "$tmp/err" &&
  ! grep -q 'STDIN' "$tmp/err" || { fail "-o - -: the log names the copies"; cat "$tmp/err"; }
(cd "$tmp/work" && echo 'no report' | "$prog" -b --home ex -o - -) >/dev/null 2>"$tmp/err"
[[ $? == 1 ]] && grep -qx "skelvane: -: not a wire-list report (no '<<< Component List >>>' line)" \
  "$tmp/err" || { fail "- that is no report"; cat "$tmp/err"; }
(cd "$tmp/work" && "$prog" -b --home ex -o stdin.scr - <BOARD.NET) >/dev/null 2>&1
cmp -s "$tmp/work/stdin.scr" "$tmp/work/file.scr" || fail "- -o stdin.scr: not the same script"
# The summary names the streams as the command line did.
(cd "$tmp/work" && "$prog" -b --home ex --summary streams.json -o - - <BOARD.NET) >/dev/null 2>&1
python3 -c 'import json, sys; s = json.load(open(sys.argv[1]))
sys.exit(not (s["report"] == "-" and s["script"] == "-" and "-" in s["files_committed"]))' \
  "$tmp/work/streams.json" || { fail "the summary of - -o -"; cat "$tmp/work/streams.json"; }
(cd "$tmp/work" && "$prog" --check --home ex - <BOARD.NET) >/dev/null 2>&1 || fail "--check -"
(cd "$tmp/work" && cat BOARD.NET - <"$tmp/answers" | "$prog" -b --home "$tmp/empty" -o q.scr -) \
  >/dev/null 2>"$tmp/err"
[[ $? == 1 ]] && grep -qF 'end of input' "$tmp/err" && [[ ! -e $tmp/work/q.scr ]] ||
  { fail "a question with the report on standard input"; cat "$tmp/err"; }
[[ -z $(ls -A "$TMPDIR") ]] || fail "a temporary folder was left behind"
unset TMPDIR

# The manual page's examples run as written, in a home that knows the board.
mkdir -p "$tmp/examples/project" "$tmp/examples/out" "$tmp/examples-home/.config/skelvane"
cp "$tmp/work/ex/SKELVANE.ldf" "$tmp/work/ex/SKELVANE.pdf" "$tmp/examples-home/.config/skelvane/"
cp "$tmp/work/BOARD.NET" "$tmp/examples/"
cp "$tmp/work/BOARD.NET" "$tmp/work/ex/SKELVANE.ldf" "$tmp/work/ex/SKELVANE.pdf" "$tmp/examples/project/"
cp "$tmp/answers" "$tmp/examples/answers.txt"
zcat "$tmp/root/share/man/man1/skelvane.1.gz" | sed -n '/^\.SH EXAMPLES/,/^\.SH [^E]/p' |
  sed -n '/^\.EX$/,/^\.EE$/p' | grep -v '^\.E[XE]$' |
  sed -e 's/\\-/-/g' -e 's/\\e/\\/g' >"$tmp/examples.sh"
while IFS= read -r example; do
  rm -f "$tmp/examples/BOARD.SCR"
  (cd "$tmp/examples" && PATH=$tmp/root/bin:$PATH HOME=$tmp/examples-home bash -c "$example") \
    </dev/null >/dev/null 2>"$tmp/err"
  [[ $? == 0 ]] || { fail "example: $example"; cat "$tmp/err"; }
  [[ $example != *"> BOARD.SCR" ]] || grep -q "^Add 0805 'R1'" "$tmp/examples/BOARD.SCR" ||
    fail "example: $example: not the script"
done <"$tmp/examples.sh"
[[ $(wc -l <"$tmp/examples.sh") -ge 5 && -s $tmp/examples/out/board.scr ]] ||
  fail "the examples were not run"

# Every option of --help has its entry in the manual page and its completion.
zcat "$tmp/root/share/man/man1/skelvane.1.gz" | sed 's/\\-/-/g' >"$tmp/manual"
for option in $("$prog" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+$'); do
  grep -qF -- "$option" "$tmp/manual" || fail "the manual page lacks $option"
  grep -qF -- "$option" "$tmp/root/share/bash-completion/completions/skelvane" ||
    fail "the completion lacks $option"
done

# POSIXLY_CORRECT: the first operand ends the options.
(cd "$tmp/work" && POSIXLY_CORRECT=1 "$prog" -b --home ex BOARD.NET -v) </dev/null >/dev/null 2>"$tmp/err"
[[ $? == 2 ]] && grep -qF 'takes one report' "$tmp/err" || { fail "POSIXLY_CORRECT"; cat "$tmp/err"; }

# The first run in an empty per-user home learns; the second asks nothing.
user=$tmp/user
mkdir -p "$user"
(cd "$tmp/work" && env -u XDG_CONFIG_HOME HOME=$user "$prog" -b BOARD.NET) \
  <"$tmp/answers" >"$tmp/out" 2>"$tmp/err" || { fail "first run: status $?"; cat "$tmp/err"; }
config=$user/.config/skelvane
grep -qxF "skelvane: note: settings from $config/SKELVANE.INI, a copy of $tmp/root/share/skelvane/SKELVANE.INI made now" "$tmp/err" ||
  { fail "first run: no note on the copied settings"; cat "$tmp/err"; }
cmp -s "$config/SKELVANE.INI" "$tmp/root/share/skelvane/SKELVANE.INI" ||
  fail "first run: the default settings were not copied"
[[ -s $config/SKELVANE.ldf && -s $config/SKELVANE.pdf ]] || fail "first run: nothing learnt"
[[ $(stat -c %a "$user/.config") == 700 && $(stat -c %a "$config") == 700 ]] ||
  fail "first run: the folders are not private"
grep -qx 'GRID MM;' <(tr -d '\r' <"$tmp/work/BOARD.SCR") || fail "first run: the script has no header"
(cd "$tmp/work" && env -u XDG_CONFIG_HOME HOME=$user "$prog" -b BOARD.NET) \
  </dev/null >"$tmp/out" 2>"$tmp/err" || { fail "second run: status $?"; cat "$tmp/err"; }
[[ $(cat "$tmp/err") == "skelvane: note: settings from $config/SKELVANE.INI" ]] ||
  { fail "second run: asked or said more than where the settings come from"; cat "$tmp/err"; }
# Before a first run, --check reads the default settings that run will copy (LongNames=1 keeps a
# long package whole) and creates nothing; the run then takes every answer of the filled sheet.
printf '%s\n' '<<< Component List >>>' \
  'CONN                            J1             CONN-HEADER-2X20-PITCH-2.54MM' \
  '<<< Wire List >>>' '  NODE  REFERENCE  PIN #   PIN NAME       PIN TYPE    PART VALUE' \
  '[00001] A' '        J1         1       1              PASSIVE     CONN' >"$tmp/work/WIDE.NET"
fresh=$tmp/fresh
(cd "$tmp/work" && env -u XDG_CONFIG_HOME HOME=$fresh "$prog" --check WIDE.NET) \
  </dev/null >"$tmp/sheet" 2>"$tmp/err"
status=$?
[[ $status == 4 ]] && grep -qP '^library\tCONN-HEADER-2X20-PITCH-2.54MM\t' "$tmp/sheet" ||
  { fail "first --check: status $status"; cat "$tmp/sheet" "$tmp/err"; }
(cd "$tmp/work" && env -u XDG_CONFIG_HOME HOME=$fresh "$prog" --lint) </dev/null >/dev/null 2>&1
[[ ! -e $fresh ]] || fail "--check or --lint created the per-user home"
awk -F '\t' -v OFS='\t' 'NR > 1 { $NF = "CONN40" } 1' "$tmp/sheet" >"$tmp/filled.tsv"
(cd "$tmp/work" && env -u XDG_CONFIG_HOME HOME=$fresh "$prog" -b --answers "$tmp/filled.tsv" \
  WIDE.NET) </dev/null >/dev/null 2>"$tmp/err"
status=$?
[[ $status == 0 ]] && ! grep -q 'not asked' "$tmp/err" ||
  { fail "first run with the sheet: status $status"; cat "$tmp/err"; }

# $XDG_CONFIG_HOME is taken when it is an absolute path.
(cd "$tmp/work" && XDG_CONFIG_HOME=$tmp/xdg HOME=$user "$prog" -b BOARD.NET) \
  <"$tmp/answers" >/dev/null 2>"$tmp/err" || fail "XDG_CONFIG_HOME run: status $?"
[[ -s $tmp/xdg/skelvane/SKELVANE.pdf ]] || fail "XDG_CONFIG_HOME is not the home"
# A portable copy: the program's own folder holds a database.
cp -a "$tmp/root" "$tmp/portable"
cp "$tmp/work/ex/SKELVANE.ldf" "$tmp/portable/bin/"
(cd "$tmp/work" && HOME=$tmp/nobody "$tmp/portable/bin/skelvane" -b BOARD.NET) \
  </dev/null >/dev/null 2>"$tmp/err"
grep -qF "no settings file at $tmp/portable/bin/SKELVANE.INI" "$tmp/err" ||
  { fail "portable copy: not its own home"; cat "$tmp/err"; }
[[ ! -e $tmp/nobody ]] || fail "a portable copy created the per-user home"
# Without the window installed, the program says how to convert without it.
rm -f "$tmp/portable/libexec/skelvane/skelvane-window"
(cd "$tmp/work" && QT_QPA_PLATFORM=offscreen HOME=$tmp/nobody "$tmp/portable/bin/skelvane" \
  BOARD.NET) </dev/null >/dev/null 2>"$tmp/err"
status=$?
[[ $status == 2 ]] && grep -qF "is not installed; convert with 'skelvane --batch" "$tmp/err" ||
  { fail "no window installed: status $status"; cat "$tmp/err"; }

# Without --batch the window executable takes the program's place (the same process).
if [[ $window == window ]]; then
  (cd "$tmp/work" && QT_QPA_PLATFORM=offscreen HOME=$user exec "$prog" --home ex BOARD.NET) \
    </dev/null >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    [[ $(readlink "/proc/$pid/exe") == */libexec/skelvane/skelvane-window ]] && break
    sleep 0.1
  done
  [[ $(readlink "/proc/$pid/exe") == "$tmp/root/libexec/skelvane/skelvane-window" ]] ||
    fail "the window did not start in the program's process"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
fi

# No Qt library is loaded without a window.
if LD_DEBUG=libs "$prog" --version 2>&1 >/dev/null | grep -q 'find library'; then
  for args in "--help" "--version" "--x" "-b --home $tmp/work/ex $tmp/work/BOARD.NET"; do
    # shellcheck disable=SC2086
    if (cd "$tmp/work" && LD_DEBUG=libs "$prog" $args 2>&1 >/dev/null </dev/null) |
      grep -i 'libQt'; then
      fail "$args loads Qt"
    fi
  done
else
  echo "skipped: LD_DEBUG is not supported here"
fi

# Standard streams: a failed write is reported, a closed one is /dev/null.
"$prog" --help >/dev/full 2>"$tmp/err"
status=$?
[[ $status == 1 ]] && grep -qxF 'skelvane: standard output: No space left on device' "$tmp/err" ||
  { fail "--help to a full device: status $status"; cat "$tmp/err"; }
{ sleep 0.3; "$prog" --help 2>"$tmp/err"; echo $? >"$tmp/status"; } | true
[[ $(cat "$tmp/status") == 1 ]] && grep -qxF 'skelvane: standard output: Broken pipe' "$tmp/err" ||
  { fail "--help to a closed pipe"; cat "$tmp/err"; }
rm -f "$tmp/work/BOARD.SCR"
(cd "$tmp/work" && "$prog" -b --home ex BOARD.NET <&- >&- 2>&-)
status=$?
[[ $status == 0 && -s $tmp/work/BOARD.SCR ]] || fail "closed standard streams: status $status"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all command-line checks passed"
