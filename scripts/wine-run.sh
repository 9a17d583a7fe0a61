#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, headless and quiet:
#   bash scripts/wine-run.sh PROGRAM.exe [ARG...]
# The Wine prefix is WINEPREFIX when set, else build-windows/wine beside this script's tree; it
# is made on first use (wineboot, which takes a while once). No dialogs: neither Mono nor Gecko
# is installed, and no window is shown.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY

wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
