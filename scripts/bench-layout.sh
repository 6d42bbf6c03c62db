#!/usr/bin/env bash
# Builds the layout benchmarks in the native preset and runs them with five
# repetitions (means, medians and spreads only). The machine is shared, so the
# load average is printed before and after. Extra arguments go to the
# benchmark, for example --benchmark_filter=boxLayoutItems.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh bench >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j2 --target layout_bench >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
build/native/bench/layout_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
