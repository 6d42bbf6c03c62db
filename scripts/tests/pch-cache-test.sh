#!/usr/bin/env bash
# The precompiled-header store behind the compiler launcher: the same input
# gives back the very same file, and a header that gains an #undef (the
# change ccache once missed) makes a new one, so a source that used the macro
# fails to compile as it would without any cache.
set -uo pipefail
launcher=$(cd "$(dirname "$0")/../.." && pwd)/cmake/ccache-launcher.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

mkdir src
printf '#define GREETING 1\n#include <string>\n' >src/greeting.h
printf '#include "%s/src/greeting.h"\n' "$work" >pch.hxx
echo '/* the stub CMake compiles into the header */' >pch.hxx.cxx
printf '#ifndef GREETING\n#error GREETING is undefined\n#endif\nint greeting = GREETING;\n' >src/use.cpp

# make_pch [OUTPUT]: the .gch compile as CMake writes it, through the launcher.
make_pch() {
  local output=${1:-pch.hxx.gch}
  CCACHE_BASEDIR=$work TESSEL_PCH_CACHE=$work/store \
    sh "$launcher" ccache g++ -O2 -x c++-header -include "$work/pch.hxx" \
    -MD -MT "$output" -MF "$output.d" -o "$output" -c pch.hxx.cxx
}
compiles_with_pch() { g++ -O2 -Winvalid-pch -include "$work/pch.hxx" -c src/use.cpp -o use.o 2>/dev/null; }
fails_with_pch() { ! compiles_with_pch; }

check "the header is made" make_pch
first=$(md5sum <pch.hxx.gch)
check "the dependency file names the included header" grep -q greeting.h pch.hxx.gch.d
check "a source compiles with it" compiles_with_pch
check "the same input is made again" make_pch
check "and gives back the very same file" test "$(md5sum <pch.hxx.gch)" = "$first"
check "the store holds one header" test "$(ls store/*.gch | wc -l)" = 1

# A second target with the same header takes it from the store; the first
# target's header must keep its time, or ninja remakes it (and recompiles
# every source that uses it) on the next build.
mkdir other
before=$(stat -c %Y pch.hxx.gch)
sleep 1.1
check "a second target takes the same header" make_pch other/pch.hxx.gch
check "the first target's header keeps its time" test "$(stat -c %Y pch.hxx.gch)" = "$before"

echo '#undef GREETING' >>src/greeting.h
check "the changed header is made" make_pch
check "into a new file" test "$(md5sum <pch.hxx.gch)" != "$first"
check "the store holds both" test "$(ls store/*.gch | wc -l)" = 2
check "the source that used the macro no longer compiles" fails_with_pch
exit $((failures > 0))
