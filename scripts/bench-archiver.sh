#!/usr/bin/env bash
# Benchmarks the archiver against 7-Zip (7zz) on a split archive of mixed data
# and writes the figures to docs/benchmarks/archiver.md.
#
#   scripts/bench-archiver.sh [runs]      # default 5 runs of each, alternating
#
# The data (about 310 MB: random and compressible files, and 2,000 small ones)
# and its archive (zip -s 50m, over 200 MB) are made once in $BENCH_DIR
# (default build/bench) and reused. Wall time and peak memory come from /usr/bin/time -v.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
bench=${BENCH_DIR:-build/bench}

bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target 7za
ours=build/native/archiver/7za

# Pass 1: the data and its split archive, made once.
bash scripts/make-mixed-archive.sh "$bench" 9 6 2000 50m
archive_bytes=$(du -cb "$bench"/archive/mixed.* | tail -1 | cut -f1)
source_bytes=$(du -sb "$bench/source" | cut -f1)
volumes=$(ls "$bench"/archive/mixed.* | wc -l)

# measure <label> <command...>: one extraction into $bench/out; prints "seconds kilobytes".
measure() {
  rm -rf "$bench/out"
  /usr/bin/time -v -o "$bench/time.txt" "$@" >/dev/null
  diff -rq "$bench/source" "$bench/out" >/dev/null || { echo "bench: $1 extracted a different tree" >&2; exit 1; }
  local wall kb
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$bench/time.txt")
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$bench/time.txt")
  echo "$wall $kb"
}

# Pass 2: alternate the two tools so that both see the same machine load.
declare -a ours_wall ours_kb ref_wall ref_kb
for ((run = 1; run <= runs; run++)); do
  read -r w k < <(measure "$ours" x -y "-o$bench/out" "$bench/archive/mixed.zip")
  ours_wall+=("$w"); ours_kb+=("$k")
  read -r w k < <(measure 7zz x -y "-o$bench/out" "$bench/archive/mixed.zip")
  ref_wall+=("$w"); ref_kb+=("$k")
  echo "run $run: ours ${ours_wall[-1]} s ${ours_kb[-1]} KB; 7zz ${ref_wall[-1]} s ${ref_kb[-1]} KB"
done
rm -rf "$bench/out"

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
ours_median=$(median "${ours_wall[@]}")
ref_median=$(median "${ref_wall[@]}")
ratio=$(awk -v a="$ours_median" -v b="$ref_median" 'BEGIN {printf "%.2f", a / b}')
ours_peak=$(printf '%s\n' "${ours_kb[@]}" | sort -n | tail -1)
ref_peak=$(printf '%s\n' "${ref_kb[@]}" | sort -n | tail -1)

{
  echo "# Archiver benchmark"
  echo
  echo "Command: \`scripts/bench-archiver.sh $runs\` (written by it; $(date -u +%Y-%m-%d))."
  echo
  echo "Archive: $volumes volumes made by \`zip -s 50m\`, $archive_bytes bytes, unpacking to $source_bytes bytes:"
  echo "nine 20 MB random files (stored by zip), six 20 MB text files (deflated) and 2,000 small files."
  echo "Each run extracts the whole archive into a fresh folder on $(df -T "$bench" | awk 'NR == 2 {print $2}') and"
  echo "checks the tree against the source. The two tools alternate, $runs runs each."
  echo
  echo "Machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')),"
  echo "shared with other work; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Ours: \`$ours\` (native build, preset native). Reference: $(7zz | sed -n 2p | cut -d: -f1 | sed 's/ *$//')."
  echo
  echo "| run | ours: wall (s) | ours: peak memory (KB) | 7zz: wall (s) | 7zz: peak memory (KB) |"
  echo "|---|---|---|---|---|"
  for ((i = 0; i < runs; i++)); do
    echo "| $((i + 1)) | ${ours_wall[i]} | ${ours_kb[i]} | ${ref_wall[i]} | ${ref_kb[i]} |"
  done
  echo
  echo "Median wall time: ours $ours_median s, 7zz $ref_median s; ours / 7zz = $ratio (goal: at most 1.2)."
  echo "Peak memory (largest of the runs): ours $ours_peak KB, 7zz $ref_peak KB (goal for ours: under 32 MB)."
} >docs/benchmarks/archiver.md
cat docs/benchmarks/archiver.md
