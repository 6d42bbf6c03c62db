#!/usr/bin/env bash
# Builds the concurrent layout tests (the items' minimum cache, the pass,
# the performer and the pass properties) with ThreadSanitizer in
# build/native-tsan and runs them. Any data race or lock-order inversion
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=(layout_item_test layout_pass_test layout_performer_test layout_property_test box_layout_reference_test)
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan -j "$(nproc)" --target "${tests[@]}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --preset native-tsan -R "^($(IFS='|'; echo "${tests[*]}"))\$"
