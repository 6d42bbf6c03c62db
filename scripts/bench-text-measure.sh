#!/usr/bin/env bash
# Benchmarks text measurement on the system (under Wine) against the toolkit's
# caches and writes the figures to docs/benchmarks/text-measure.md.
#
#   scripts/bench-text-measure.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target text_measure_bench
bench=build/windows/tests/windows/text_measure_bench.exe

table=$(scripts/with-wine.sh -- wine "$bench")
out=docs/benchmarks/text-measure.md
mkdir -p "$(dirname "$out")"
{
  echo "# Text measurement benchmark"
  echo
  echo "Command: \`scripts/bench-text-measure.sh\` (written by it; $(date +%F))."
  echo
  echo "What it shows: measuring a text asks the system every time (through Wine's GDI"
  echo "here), while a window's text-size cache and the process-wide dialog-base-unit"
  echo "cache answer repeated layout passes without a system call."
  echo
  echo "Machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')),"
  echo "shared with other work; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Program: \`$bench\` (preset windows, Release) under $(wine --version)."
  echo
  echo "$table" | tr -d '\r'
} >"$out"
cat "$out"
