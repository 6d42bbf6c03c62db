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
trace=$(pwd)/build/windows/bench/startup-trace.txt
rm -f "$trace"
# Wine maps the Unix root to drive Z:.
FIRST_WINDOW_PROGRAM=bench/downloader_trace TESSEL_STARTUP_TRACE="Z:$trace" bash scripts/bench-first-window.sh "$runs"
python3 scripts/startup-trace-table.py "$trace"
