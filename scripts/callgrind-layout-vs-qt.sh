#!/usr/bin/env bash
# Instructions per cold form pass (valgrind's callgrind), ours on one worker
# against Qt's invalidate + setGeometry, on the workloads of
# scripts/bench-layout-vs-qt.sh. Instruction counts do not depend on the
# machine's load, so they complement the timed, alternating runs for the
# arithmetic (not for waiting on other threads, which they do not see).
#
# Each side runs twice with a different number of repetitions (the
# benchmarks time wall-clock, which under valgrind allows few iterations);
# the difference between the runs divided by the difference in passes is the
# cost of one pass, so set-up and the first, colder pass cancel out.
# Needs the builds that scripts/bench-layout-vs-qt.sh makes (run it first).
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/layout-callgrind
rm -rf "$out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen

# run SIDE PROGRAM FILTER REPETITIONS: one callgrind run into $out/SIDE-REPETITIONS.out
run() {
  valgrind --tool=callgrind --callgrind-out-file="$out/$1-$4.out" "$2" --benchmark_filter="$3" \
    --benchmark_min_time=0.01 --benchmark_repetitions="$4" >"$out/$1-$4.log" 2>&1
}
# perPass SIDE CALLEE CALLER CALLS_PER_PASS: instructions of one pass from the two runs
perPass() {
  read -r c1 i1 _ < <(python3 scripts/callgrind-calls.py "$out/$1-1.out" "$2" "$3")
  read -r c2 i2 _ < <(python3 scripts/callgrind-calls.py "$out/$1-4.out" "$2" "$3")
  python3 -c "print(round(($i2 - $i1) / (($c2 - $c1) / $4)))"
}

for t in 1 4; do
  run ours build/native/bench/layout_bench 'labelEditForm_cold/1/' "$t"
  run qt build/qt-bench/qt_layout_bench 'labelEditForm_cold/' "$t"
done
ours=$(perPass ours 'tessel::LayoutPass::Run\(\)' 'runPasses' 1)
qt=$(perPass qt 'QBoxLayout::setGeometry' 'QtForm|BM_labelEditForm_cold' 101)
echo "| cold form pass | ours, 1 worker | Qt | ours/Qt |"
echo "|---|---:|---:|---:|"
python3 -c "print(f'| instructions per pass | {$ours:,} | {$qt:,} | {$ours / $qt:.2f}× |')"
