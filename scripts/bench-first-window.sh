#!/usr/bin/env bash
# Time from process start to the first visible window: the downloader users
# get (downloader_release.exe) against a bare Win32 program (one class, one
# window with a button), started in turn by bench/first_window_launcher under
# one Wine session with a warm wineserver.
#   scripts/bench-first-window.sh [runs of each, default 20]
# FIRST_WINDOW_PROGRAM names another build of the downloader to time, as its
# path in the build folder (scripts/trace-first-window.sh uses the trace build).
# Figures are recorded in docs/benchmarks/first-window.md.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
program=${FIRST_WINDOW_PROGRAM:-app/downloader_release}
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target first_window_launcher bare_window "$(basename "$program")" >/dev/null
bin=$(pwd)/build/windows
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Wine maps the Unix root to drive Z:.
scripts/with-wine.sh -- wine "$bin/bench/first_window_launcher.exe" "$runs" \
  "Z:$bin/$program.exe" "Z:$bin/bench/bare_window.exe"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
