#!/usr/bin/env bash
# Fuzzes the archiver's archive reader with libFuzzer for a bounded time.
#
#   scripts/fuzz-archiver.sh [seconds]     # default 300
#
# Builds build/fuzz with clang (AddressSanitizer and UndefinedBehaviorSanitizer,
# coverage on the whole reader), starts from archiver/fuzz/corpus and writes
# new inputs to build/fuzz/corpus. A crash leaves its input in
# build/fuzz/artifacts/; once fixed, copy it into archiver/fuzz/corpus/ so that
# every test run replays it.
#
# Then the Deflate64 and BZip2 decoders' targets (against zlib and libbz2),
# each for METHOD_FUZZ_SECONDS (default: the same seconds), from
# archiver/fuzz/corpus-<method>, their finds in build/fuzz/corpus-<method>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}

bash scripts/setup.sh fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSEL_ARCHIVER_FUZZER=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target archiver_fuzzer deflate64_fuzzer bzip2_fuzzer archiver_lzma_fuzzer \
  archiver_ppmd_fuzzer

mkdir -p build/fuzz/corpus build/fuzz/artifacts
build/fuzz/archiver/fuzz/archiver_fuzzer build/fuzz/corpus archiver/fuzz/corpus \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/

for method in deflate64 bzip2; do
  mkdir -p "build/fuzz/corpus-$method"
  "build/fuzz/archiver/fuzz/${method}_fuzzer" "build/fuzz/corpus-$method" "archiver/fuzz/corpus-$method" \
    -max_total_time="${METHOD_FUZZ_SECONDS:-$seconds}" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$method-"
done
# Our LZMA and XZ decoders against liblzma, for the same time.
mkdir -p build/fuzz/lzma-corpus
build/fuzz/archiver/fuzz/archiver_lzma_fuzzer build/fuzz/lzma-corpus archiver/fuzz/lzma_corpus \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/lzma-
# The PPMd decoder on its own: one entry's data per input (archiver/fuzz/ppmd_fuzz_target.cpp).
mkdir -p build/fuzz/ppmd_corpus
build/fuzz/archiver/fuzz/archiver_ppmd_fuzzer build/fuzz/ppmd_corpus archiver/fuzz/ppmd_corpus \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/ppmd-
