#!/usr/bin/env bash
# The main job for real: builds the Windows program and runs it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target downloader

scripts/with-wine.sh -- bash -c '
  set +e
  wine build/windows/app/downloader.exe
  echo "demo: downloader.exe exited with status $?"
'
