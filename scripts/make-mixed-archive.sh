#!/usr/bin/env bash
# Makes, once, the benchmarks' mixed data and its split ZIP archive:
# DIR/source (random files that compress to nothing, compressible text logs
# and many small files, all from fixed seeds but the random ones) and
# DIR/archive/mixed.zip with its volumes. Does nothing when the archive exists.
#
#   scripts/make-mixed-archive.sh DIR RANDOM_FILES TEXT_FILES SMALL_FILES VOLUME_SIZE
#
# Random and text files are 20 MB each; VOLUME_SIZE is zip's -s value (50m).
set -euo pipefail
bench=$1 random_files=$2 text_files=$3 small_files=$4 volume_size=$5
[ -f "$bench/archive/mixed.zip" ] && exit 0
rm -rf "$bench/source" "$bench/archive"
mkdir -p "$bench/source/random" "$bench/source/text" "$bench/source/small" "$bench/archive"
for ((i = 1; i <= random_files; i++)); do head -c 20000000 /dev/urandom >"$bench/source/random/r$i.bin"; done
python3 - "$bench/source" "$text_files" "$small_files" <<'PY'
import random, sys
from pathlib import Path
root, text_files, small_files = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(1)
words = ("archive volume entry header deflate store crc folder name time data block stream buffer "
         "the quick brown fox jumps over the lazy dog").split()
for i in range(text_files):
    lines, size = [], 0
    while size < 20_000_000:
        line = f"{i:02}:{size:09} " + " ".join(rng.choice(words) for _ in range(14)) + "\n"
        lines.append(line)
        size += len(line)
    (root / "text" / f"t{i}.log").write_text("".join(lines))
for i in range(small_files):
    data = rng.randbytes(2048) + (f"small file {i} " * 200).encode()
    (root / "small" / f"s{i:04}.dat").write_bytes(data)
PY
(cd "$bench/source" && zip -q -r -s "$volume_size" ../archive/mixed.zip .)
