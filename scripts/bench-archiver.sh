#!/usr/bin/env bash
# Benchmarks the archiver on one worker per core and on one, against 7-Zip
# (7zz x), on a split archive of mixed data, and writes the figures to
# docs/benchmarks/archiver.md.
#
#   scripts/bench-archiver.sh [rounds]      # default 7 rounds of the three, alternating
#
# The data (about 310 MB: random and compressible files, and 2,000 small ones)
# and its archive (zip -s 50m, over 200 MB) are made once in $BENCH_DIR
# (default build/bench) and reused. Wall time, CPU time and peak memory come
# from /usr/bin/time -v. Each round runs the three in a rotated order, so that
# none always follows another; the ratios that count are the medians of each
# round's own ratios, as the machine is shared and its load changes.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
bench=${BENCH_DIR:-build/bench}

bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target 7za
ours=build/native/archiver/7za
command -v 7zz >/dev/null || { echo "bench: 7zz (Debian's 7zip package) is missing" >&2; exit 1; }

# Pass 1: the data and its split archive, made once.
bash scripts/make-mixed-archive.sh "$bench" 9 6 2000 50m
archive_bytes=$(du -cb "$bench"/archive/mixed.* | tail -1 | cut -f1)
source_bytes=$(du -sb "$bench/source" | cut -f1)
volumes=$(ls "$bench"/archive/mixed.* | wc -l)
archive="$bench/archive/mixed.zip"

# measure <command...>: one extraction into $bench/out, checked against the
# source; prints "wall-seconds cpu-seconds peak-kilobytes".
measure() {
  rm -rf "$bench/out"
  /usr/bin/time -v -o "$bench/time.txt" "$@" >/dev/null
  diff -rq "$bench/source" "$bench/out" >/dev/null || { echo "bench: $* extracted a different tree" >&2; exit 1; }
  awk -F': ' '
    /Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; wall = s}
    /User time|System time/ {cpu += $2}
    /Maximum resident set size/ {kb = $2}
    END {printf "%s %.2f %s\n", wall, cpu, kb}' "$bench/time.txt"
}

# The three under test, by name: ours on one worker per core (no switch: what
# the downloader runs), ours on one, and the reference.
declare -A command=(
  [ours-n]="$ours x -y -o$bench/out $archive"
  [ours-1]="$ours x -y -mmt=1 -o$bench/out $archive"
  [7zz]="7zz x -y -o$bench/out $archive"
)
names=(ours-n ours-1 7zz)
declare -A wall cpu kb
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# Pass 2: the rounds, each in a rotated order.
for ((round = 0; round < rounds; round++)); do
  line="round $((round + 1)):"
  for ((k = 0; k < 3; k++)); do
    name=${names[(round + k) % 3]}
    # shellcheck disable=SC2086  # the commands are words without spaces
    read -r w c m < <(measure ${command[$name]})
    wall[$name,$round]=$w cpu[$name,$round]=$c kb[$name,$round]=$m
    line+=" $name $w s (cpu $c s, $m KB);"
  done
  echo "$line"
done
rm -rf "$bench/out"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {printf "%.2f", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# ratios <a> <b>: each round's wall time of a over b.
ratios() { for ((r = 0; r < rounds; r++)); do awk -v a="${wall[$1,$r]}" -v b="${wall[$2,$r]}" 'BEGIN {printf "%.3f\n", a / b}'; done; }
walls() { for ((r = 0; r < rounds; r++)); do echo "${wall[$1,$r]}"; done; }
peak() { for ((r = 0; r < rounds; r++)); do echo "${kb[$1,$r]}"; done | sort -n | tail -1; }
n_vs_7zz=$(median $(ratios ours-n 7zz))
n_vs_1=$(median $(ratios ours-n ours-1))
one_vs_7zz=$(median $(ratios ours-1 7zz))

{
  echo "# Archiver benchmark"
  echo
  echo "Command: \`scripts/bench-archiver.sh $rounds\` (written by it; $(date -u '+%Y-%m-%d %H:%M') UTC)."
  echo
  echo "Archive: $volumes volumes made by \`zip -s 50m\`, $archive_bytes bytes, unpacking to $source_bytes bytes:"
  echo "nine 20 MB random files (stored by zip), six 20 MB text files (deflated) and 2,000 small files."
  echo "Each run extracts the whole archive into a fresh folder on $(df -T "$bench" | awk 'NR == 2 {print $2}') and"
  echo "checks the tree against the source. Each round runs the three below in a rotated order."
  echo
  echo "Machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')),"
  echo "shared with others' builds; load average before: $load_before; after: $load_after."
  echo "Ours: \`$ours\` (native build, preset native), \`ours-n\` without a switch (one worker per core,"
  echo "$(nproc) here), \`ours-1\` with \`-mmt=1\`. Reference: $(7zz | sed -n 2p | cut -d: -f1 | sed 's/ *$//'), \`7zz x\`."
  echo
  echo "| round | ours-n: wall (s) | cpu (s) | peak (KB) | ours-1: wall (s) | cpu (s) | peak (KB) | 7zz: wall (s) | cpu (s) | peak (KB) |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  for ((r = 0; r < rounds; r++)); do
    row="| $((r + 1)) "
    for name in "${names[@]}"; do row+="| ${wall[$name,$r]} | ${cpu[$name,$r]} | ${kb[$name,$r]} "; done
    echo "$row|"
  done
  echo
  echo "Median wall time: ours-n $(median $(walls ours-n)) s, ours-1 $(median $(walls ours-1)) s, 7zz $(median $(walls 7zz)) s."
  echo "Medians of each round's ratio: **ours-n / 7zz = $n_vs_7zz** (goal: at most 0.5);"
  echo "ours-n / ours-1 = $n_vs_1; ours-1 / 7zz = $one_vs_7zz."
  echo "Peak memory (largest of the runs): ours-n $(peak ours-n) KB, ours-1 $(peak ours-1) KB, 7zz $(peak 7zz) KB"
  echo "(goal for ours: under 16 MB)."
} >docs/benchmarks/archiver.md
cat docs/benchmarks/archiver.md
