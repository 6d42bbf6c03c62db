#!/usr/bin/env bash
# Our layout engine against QtWidgets' box layouts on the same workloads, in
# one run: ours and Qt alternate for several rounds (ROUNDS, default 5), the
# load average is printed before and after, and scripts/layout-vs-qt-table.py
# prints the medians and the ratios ours/Qt (and the speed-up of two workers
# over one, also as BM_twoWorkersVsOne measures it: both alternating pass by
# pass). The machine is shared, so the ratio is the figure that counts.
#
# Qt 5 is a benchmark-only dependency: this script installs qtbase5-dev when
# it is missing, and builds bench/qt outside the main build (build/qt-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${ROUNDS:-5}"
out=build/layout-vs-qt
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if ! dpkg-query -W -f='${Status}' qtbase5-dev 2>/dev/null | grep -q "install ok installed"; then
  echo "bench-layout-vs-qt: installing qtbase5-dev (the reference only)"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends qtbase5-dev >/dev/null
fi
bash scripts/setup.sh bench >/dev/null

cmake --preset native >/dev/null
cmake --build --preset native -j2 --target layout_bench >/dev/null
cmake -S bench/qt -B build/qt-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/qt-bench >/dev/null

rm -rf "$out"
mkdir -p "$out"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; round++)); do
  build/native/bench/layout_bench \
    --benchmark_filter='^BM_(labelEdit|layoutTree)|^BM_twoWorkersVsOne/(labelEditForm|form|random|row1000|row10000)/0/' \
    --benchmark_out="$out/ours-$round.json" --benchmark_out_format=json >/dev/null 2>"$out/ours-$round.log"
  QT_QPA_PLATFORM=offscreen build/qt-bench/qt_layout_bench \
    --benchmark_out="$out/qt-$round.json" --benchmark_out_format=json >/dev/null 2>"$out/qt-$round.log"
  echo "round $round of $rounds done (load $(cut -d' ' -f1 /proc/loadavg))"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 scripts/layout-vs-qt-table.py "$out" "$rounds"
