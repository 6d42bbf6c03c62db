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
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}

bash scripts/setup.sh fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSEL_ARCHIVER_FUZZER=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target archiver_fuzzer

mkdir -p build/fuzz/corpus build/fuzz/artifacts
build/fuzz/archiver/fuzz/archiver_fuzzer build/fuzz/corpus archiver/fuzz/corpus \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/
