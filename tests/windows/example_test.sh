#!/usr/bin/env bash
# Runs an example program under Wine at a DPI and checks it from outside with
# example_probe: its window and layout, what its controls do, a screenshot of
# the window, and a clean exit (status 0) once it is closed.
#
#   example_test.sh <example.exe> <example_probe.exe> hello|layouts <dpi> <screenshot.png>
#
# The session's DPI is set for the run and put back on the way out (ctest runs
# these tests alone: RUN_SERIAL).
set -euo pipefail
if [ -z "${TESSEL_IN_WINE:-}" ]; then
  exec "$(dirname "$0")/../../scripts/with-wine.sh" -- bash "$0" "$@"
fi
program=$1 probe=$2 example=$3 dpi=$4 shot=$5
repo=$(cd "$(dirname "$0")/../.." && pwd)
case "$example" in
  hello) title="Hello, Tessel" ;;
  layouts) title="Tessel layouts" ;;
  *) echo "example_test: unknown example $example" >&2; exit 2 ;;
esac

key='HKCU\Control Panel\Desktop'
previous=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }' || true)
program_pid=""
restore() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$previous" ]; then
    bash "$repo/scripts/wine-desktop.sh" dpi "$((previous))" || true
  else
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
    bash "$repo/scripts/wine-desktop.sh" restart || true
  fi
}
trap restore EXIT
bash "$repo/scripts/wine-desktop.sh" dpi "$dpi"

wine "$program" &
program_pid=$!

rect=$(wine "$probe" "$example" "$dpi" | tr -d '\r')
read -r x y width height <<<"$rect"
mkdir -p "$(dirname "$shot")"
import -window root -crop "${width}x${height}+${x}+${y}" +repage "$shot"
echo "example_test: $example at $dpi dpi checked; screenshot $shot"
if [ "$example" = hello ]; then wine "$probe" greet; fi

wine "$probe" close "$title"
set +e
wait "$program_pid"
status=$?
set -e
program_pid=""
echo "example_test: $example ended with status $status"
[ "$status" = 0 ]
