#!/usr/bin/env bash
# Builds and runs the Synchronize round-trip benchmark under Wine.
#   scripts/bench-synchronize.sh [calls per run]
# Figures and the command are recorded in docs/benchmarks/synchronize.md.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target synchronize_bench >/dev/null
echo "load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/with-wine.sh -- wine build/windows/bench/synchronize_bench.exe "$@"
