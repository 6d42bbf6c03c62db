#!/usr/bin/env bash
# Runs a command inside a private Wine session: its own prefix, its own Xvfb
# display, a Korean locale and one wineserver kept alive for the whole command.
# Everything it started is stopped on the way out, also after a failure or ^C.
#
#   scripts/with-wine.sh [--prefix DIR] [--dpi N] -- command [args...]
#
# The prefix defaults to $TESSEL_WINE_DIR or build/wine under the repository.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
prefix=${TESSEL_WINE_DIR:-$repo/build/wine}
dpi=""
while (($#)); do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
(($#)) || { echo "usage: with-wine.sh [--prefix DIR] [--dpi N] -- command..." >&2; exit 2; }

mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
export WINEPREFIX=$prefix/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ko_KR.UTF-8

xvfb_pid=""
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  wineserver -k >/dev/null 2>&1 || true
  # Give the server a moment to take its clients down, then make sure it is gone.
  wineserver -w >/dev/null 2>&1 || true
  [ -z "${TESSEL_DESKTOP_KEEPER:-}" ] || rm -f "$TESSEL_DESKTOP_KEEPER"
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb picks a free display itself and tells us which (-displayfd), so we never
# collide with a display that is already running.
display_file=$prefix/display.$$
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "with-wine: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$display_file" ] || { echo "with-wine: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$display_file")
rm -f "$display_file"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "with-wine: creating Wine prefix in $WINEPREFIX (takes a few seconds, once)" >&2
  # Quiet when it works; when it does not, its own output says why.
  boot_log=$prefix/wineboot.log
  boot_rc=0
  wine wineboot --init >"$boot_log" 2>&1 || boot_rc=$?
  wineserver -w 2>/dev/null || true
  if [ "$boot_rc" -ne 0 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "with-wine: creating the Wine prefix failed (wineboot exit status $boot_rc); its output:" >&2
    cat "$boot_log" >&2
    echo "with-wine: remove $WINEPREFIX before trying again" >&2
    exit 1
  fi
fi
wineserver -p
# Start Wine's background services now, detached from our output: started by a
# test instead, they would inherit its output pipe and keep ctest waiting.
wine wineboot </dev/null >/dev/null 2>&1 || true
if [ -n "$dpi" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
fi
# One desktop for the whole command, as on Windows (see wine-desktop.sh).
export TESSEL_DESKTOP_KEEPER=$prefix/desktop-keeper.$$
bash "$repo/scripts/wine-desktop.sh" start

export TESSEL_IN_WINE=1
set +e
"$@"
rc=$?
set -e
exit "$rc"
