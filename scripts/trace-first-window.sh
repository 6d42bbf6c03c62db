#!/usr/bin/env bash
# Where the time to the first window goes: builds downloader_trace (the release
# downloader with a recorder of its start-up steps, bench/startup_trace_recorder.cpp),
# starts it through the first-window launcher as scripts/bench-first-window.sh
# does (alternating with the bare program), and prints each step's median time
# since the process was created and since the step before.
#   scripts/trace-first-window.sh [runs of each, default 10]
# The recorder's own writes are in the figures (a few hundredths of a
# millisecond per step); compare steps within one run of this script.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target first_window_launcher bare_window downloader_trace >/dev/null
bin=$(pwd)/build/windows
trace=$bin/bench/startup-trace.txt
rm -f "$trace"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Wine maps the Unix root to drive Z:.
TESSEL_STARTUP_TRACE="Z:$trace" scripts/with-wine.sh -- wine "$bin/bench/first_window_launcher.exe" "$runs" \
  "Z:$bin/bench/downloader_trace.exe" "Z:$bin/bench/bare_window.exe"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 scripts/startup-trace-table.py "$trace"
