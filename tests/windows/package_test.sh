#!/usr/bin/env bash
# The toolkit as a CMake package: installs the Windows build into a temporary
# prefix, checks that no installed header or CMake file names the source or
# build tree, builds examples/external (a project of its own) against the
# prefix with the same toolchain, and runs that program under Wine.
#
#   package_test.sh <source dir> <build dir>
set -euo pipefail
if [ -z "${TESSEL_IN_WINE:-}" ]; then
  exec "$(dirname "$0")/../../scripts/with-wine.sh" -- bash "$0" "$@"
fi
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
ls "$work/prefix/lib/cmake/Tessel/TesselConfig.cmake" "$work/prefix/include/tessel/mainwindow.h" >/dev/null
if leaks=$(grep -rlF -e "$source" -e "$build" "$work/prefix/include" "$work/prefix/lib/cmake"); then
  echo "package_test: installed files name the source or build tree:" >&2
  echo "$leaks" >&2
  exit 1
fi

cmake -S "$source/examples/external" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build" >/dev/null
wine "$work/build/external.exe"
echo "package_test: the external program built against the package ran and exited 0"
