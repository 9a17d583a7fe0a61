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
  "-b --home ex -o BOARD.NET BOARD.NET|1|Couldn't create BOARD.NET"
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
  "-v BOARD.NET|2|--verbose, --output, --answers, --strict and --summary belong to --batch"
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
for f in out.scr other.scr joined.scr eq.scr -DASH.SCR; do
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
