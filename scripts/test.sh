#!/usr/bin/env bash
# Runs every test: the host build, the host build with sanitizers, and the
# Windows build under Wine. Prints ctest's summary of each and exits non-zero
# when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

jobs=$(nproc)
failed=()

# run_configuration <preset> [wrapper...]: configure, build and test one preset.
run_configuration() {
  local preset=$1; shift
  echo "=== $preset: configure and build"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$jobs"; then
    failed+=("$preset (build)")
    return
  fi
  echo "=== $preset: test"
  "$@" ctest --preset "$preset" -j "$jobs" || failed+=("$preset (tests)")
}

start=$SECONDS
run_configuration native
run_configuration native-asan
echo "=== native-tsan: concurrent layout tests under ThreadSanitizer"
bash scripts/tsan.sh || failed+=("native-tsan")
run_configuration windows scripts/with-wine.sh --

echo
echo "=== all tests finished in $((SECONDS - start)) s"
if ((${#failed[@]})); then
  printf '=== FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "=== all passed"
