#!/usr/bin/env bash
# Benchmarks the archiver's method decoders (Deflate64, BZip2, LZMA, XZ, PPMd)
# against 7-Zip (7zz x) on archives that 7zz packs with each method, and
# prints the figures.
#
#   scripts/bench-archiver-methods.sh [rounds]      # default 5 rounds
#
# The data (about 60 MB: four text files, two random ones) and one archive per
# method are made once in $BENCH_DIR (default build/bench-methods). Each round
# runs, per method, ours (one worker per core, as the downloader runs it) and
# 7zz in alternating order; the ratio that counts is the median of each round's
# own ratio, as the machine is shared and its load changes. Wall time, CPU time
# and peak memory come from /usr/bin/time; ours also runs once with -mmt=1
# per round for the memory of a single worker.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
bench=${BENCH_DIR:-build/bench-methods}

bash scripts/setup.sh >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target 7za >/dev/null
ours=build/native/archiver/7za
methods=(${BENCH_METHODS:-Deflate64 BZip2 LZMA XZ PPMd})

# Pass 1: the data and its archives, made once.
if [ ! -f "$bench/source/random1.bin" ]; then
  rm -rf "$bench" && mkdir -p "$bench/source"
  python3 - "$bench/source" <<'PY'
import random, sys
from pathlib import Path
root, rng = Path(sys.argv[1]), random.Random(5)
words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(3000)]
for i in range(4):
    (root / f"text{i}.txt").write_text(" ".join(rng.choice(words) for _ in range(1_800_000)))
for i in range(2):
    (root / f"random{i}.bin").write_bytes(rng.randbytes(8_000_000))
PY
fi
for method in "${methods[@]}"; do
  [ -f "$bench/$method.zip" ] || (cd "$bench/source" && 7zz a -tzip "-mm=$method" "../$method.zip" . >/dev/null)
done

# measure <command...>: one extraction into $bench/out, checked against the
# source; prints "wall-seconds cpu-seconds peak-kilobytes".
measure() {
  rm -rf "$bench/out"
  /usr/bin/time -f "%e %U %S %M" -o "$bench/time.txt" "$@" >/dev/null
  diff -rq "$bench/source" "$bench/out" >/dev/null || { echo "bench: $* extracted a different tree" >&2; exit 1; }
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$bench/time.txt"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
declare -A ratios cpu_ratios peaks
for ((round = 1; round <= rounds; round++)); do
  for method in "${methods[@]}"; do
    archive="$bench/$method.zip"
    order=(ours 7zz)
    ((round % 2)) || order=(7zz ours)
    declare -A wall=() cpu=()
    line="round $round $method:"
    for who in "${order[@]}"; do
      if [ "$who" = ours ]; then
        read -r w c m < <(measure "$ours" x -y "-o$bench/out" "$archive")
      else
        read -r w c m < <(measure 7zz x -y "-o$bench/out" "$archive")
      fi
      wall[$who]=$w
      cpu[$who]=$c
      line+=" $who $w s (cpu $c s, $m KB);"
    done
    read -r w1 c1 m1 < <(measure "$ours" x -y -mmt=1 "-o$bench/out" "$archive")
    line+=" ours -mmt=1 $w1 s (cpu $c1 s, $m1 KB)"
    echo "$line"
    ratios[$method]+="$(awk -v a="${wall[ours]}" -v b="${wall[7zz]}" 'BEGIN {printf "%.3f", a / b}') "
    cpu_ratios[$method]+="$(awk -v a="${cpu[ours]}" -v b="${cpu[7zz]}" 'BEGIN {printf "%.3f", a / b}') "
    peaks[$method]+="$m1 "
  done
done
rm -rf "$bench/out"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {printf "%.2f", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
for method in "${methods[@]}"; do
  # shellcheck disable=SC2086  # the lists are words
  echo "$method: median of the rounds' ours/7zz wall-time ratios = $(median ${ratios[$method]})," \
    "CPU-time ratios = $(median ${cpu_ratios[$method]});" \
    "peak memory of one worker (-mmt=1): $(printf '%s\n' ${peaks[$method]} | sort -n | tail -1) KB"
done
