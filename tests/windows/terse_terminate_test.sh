#!/usr/bin/env bash
# The release programs' terminate handler: each way of ending prints what the
# C++ library's verbose handler would (with the type's compiled name) and
# aborts, and the library's handler with its demangler is not linked.
#
#   terse_terminate_test.sh <fixture.exe> <fixture's link map>
set -uo pipefail
fixture=$1
map=$2
launcher=$(dirname "$0")/../../scripts/wine-exec.sh
failures=0

# case | expected lines of the error stream, one per line
cases=(
  "throw|terminate called after throwing an instance of 'St13runtime_error'
  what():  boom 붐"
  "int|terminate called after throwing an instance of 'i'"
  "terminate|terminate called without an active exception"
)
for entry in "${cases[@]}"; do
  how=${entry%%|*}
  expected=${entry#*|}
  stderr=$("$launcher" "$fixture" "$how" 2>&1 >/dev/null | tr -d '\r')
  status=$?
  # abort() ends a Windows program with 3.
  if [ "$stderr" != "$expected" ] || [ "$status" -ne 3 ]; then
    printf 'FAIL %s: exit %s, error stream:\n%s\nexpected exit 3 and:\n%s\n' "$how" "$status" "$stderr" "$expected"
    failures=$((failures + 1))
  else
    echo "ok   $how"
  fi
done

if grep -q "vterminate\.o\|cp-demangle\.o" "$map"; then
  echo "FAIL the library's verbose terminate handler or its demangler is linked:"
  grep "vterminate\.o\|cp-demangle\.o" "$map" | head -5
  failures=$((failures + 1))
else
  echo "ok   neither the library's verbose handler nor its demangler is linked"
fi
exit $((failures > 0))
