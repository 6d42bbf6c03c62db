#!/usr/bin/env bash
# Builds the program users get (build/windows/app/downloader_release.exe:
# stripped, unreferenced sections dropped) and prints its size, its sections
# and what makes it large (from the link map).
#   scripts/release.sh [how many of the largest to name]
# Figures are recorded in docs/benchmarks/size.md.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target downloader_release >/dev/null
program=build/windows/app/downloader_release.exe
archiver=build/windows/archiver/7za.exe
size=$(stat -c %s "$program")
echo "$program: $size bytes ($(awk -v b="$size" 'BEGIN { printf "%.2f", b / 1048576 }') MiB)"
echo "  of which the carried archiver $archiver: $(stat -c %s "$archiver") bytes"
echo
x86_64-w64-mingw32-size -A "$program" | awk 'NR > 2 && $2 > 0 { printf "%-10s %9d\n", $1, $2 }'
echo
python3 scripts/link-map-sizes.py build/windows/app/downloader_release.map "${1:-15}"
