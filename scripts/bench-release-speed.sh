#!/usr/bin/env bash
# Whether optimising for size (TESSEL_OPTIMISE_FOR_SIZE, the default) costs the
# release program speed users would notice: the program built that way against
# the same sources built at -O3 throughout (build/windows-o3), side by side in
# one Wine session. Time to the first window comes from
# bench/first_window_launcher (the two programs alternate); unpacking a split
# archive of mixed data from the two carried archivers (7za.exe), alternating.
#   scripts/bench-release-speed.sh [runs of each, default 10]
# Figures are recorded in docs/benchmarks/size.md.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
bench=${BENCH_DIR:-build/bench-release}
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --preset windows -B build/windows-o3 -DTESSEL_OPTIMISE_FOR_SIZE=OFF >/dev/null
cmake --build --preset windows -j2 --target first_window_launcher downloader_release 7za >/dev/null
cmake --build build/windows-o3 -j2 --target downloader_release 7za >/dev/null
small=$(pwd)/build/windows
fast=$(pwd)/build/windows-o3

# The archive, made once: random (stored) and text (deflated) files and many small ones.
bash scripts/make-mixed-archive.sh "$bench" 3 3 500 30m
bench=$(cd "$bench" && pwd)

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Wine maps the Unix root to drive Z:.
scripts/with-wine.sh -- bash -c '
  set -euo pipefail
  small=$1 fast=$2 bench=$3 runs=$4
  echo "== time to the first window: A optimised for size, B -O3"
  wine "$small/bench/first_window_launcher.exe" "$runs" "Z:$small/app/downloader_release.exe" "Z:$fast/app/downloader_release.exe"
  echo "== unpacking $(du -sb "$bench/source" | cut -f1) bytes from $(ls "$bench"/archive/mixed.* | wc -l) volumes"
  unpack() {  # prints the wall time in seconds of one extraction by archiver $1
    rm -rf "$bench/out"
    local start end
    start=$(date +%s.%N)
    wine "$1" x -y "-oZ:$bench/out" "Z:$bench/archive/mixed.zip" >/dev/null
    end=$(date +%s.%N)
    diff -rq "$bench/source" "$bench/out" >/dev/null || { echo "$1 extracted a different tree" >&2; exit 1; }
    awk -v a="$start" -v b="$end" "BEGIN { printf \"%.3f\", b - a }"
  }
  unpack "$small/archiver/7za.exe" >/dev/null; unpack "$fast/archiver/7za.exe" >/dev/null  # warm-up
  a=() b=()
  for ((run = 1; run <= runs; run++)); do
    a+=("$(unpack "$small/archiver/7za.exe")"); b+=("$(unpack "$fast/archiver/7za.exe")")
    echo "run $run A ${a[-1]} s B ${b[-1]} s"
  done
  rm -rf "$bench/out"
  median() { printf "%s\n" "$@" | sort -g | awk "{v[NR] = \$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}"; }
  ma=$(median "${a[@]}") mb=$(median "${b[@]}")
  echo "A 7za.exe optimised for size: median $ma s over $runs runs"
  echo "B 7za.exe -O3: median $mb s over $runs runs"
  awk -v a="$ma" -v b="$mb" "BEGIN { printf \"ratio A / B: %.2f\n\", a / b }"
' _ "$small" "$fast" "$bench" "$runs"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
