#!/usr/bin/env bash
# Builds the concurrent tests with ThreadSanitizer in build/native-tsan and
# runs them: the layout tests (the items' minimum cache, the pass, the
# performer and the pass properties) and the archiver's (its work pool, and
# extractions on one and several threads, which run the sanitized 7za). Any
# data race or lock-order inversion fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=(layout_item_test layout_pass_test layout_performer_test layout_property_test box_layout_reference_test
       archiver_unit_test archiver_threads_test)
targets=(layout_item_test layout_pass_test layout_performer_test layout_property_test box_layout_reference_test
         archiver_unit_test 7za)
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan -j "$(nproc)" --target "${targets[@]}"
selection="^($(IFS='|'; echo "${tests[*]}"))\$"
# A renamed test would drop out of the selection without a word: all must be there.
listed=$(ctest --preset native-tsan -N -R "$selection" | sed -n 's/^Total Tests: //p')
if [ "$listed" != "${#tests[@]}" ]; then
  echo "tsan: the selection finds ${listed:-no} of the ${#tests[@]} tests (${tests[*]})" >&2
  exit 1
fi
# exitcode=66: a report in the sanitized 7za fails the script test that ran it.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 exitcode=66" \
  ctest --preset native-tsan -R "$selection"
