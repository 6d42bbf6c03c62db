#!/usr/bin/env bash
# Runs every test: the host build, the host build with sanitizers, and the
# Windows build under Wine. Prints ctest's summary of each and exits non-zero
# when anything failed.
#
# The order saves waiting: the Wine session (and, on a new machine, its
# prefix) starts while the Windows build compiles; the Windows tests then run
# under Wine in the background while the host configurations build and test
# in the foreground. The Wine run's output goes to build/test-logs/windows.log
# and is printed as one block at the end.
set -uo pipefail
cd "$(dirname "$0")/.."

# What compiling needs now; the rest (Wine, the display, the tools the tests
# run) is installed beside the Windows build, and whatever needs it waits.
bash scripts/setup.sh build || exit 1

jobs=$(nproc)
failed=()
logs=build/test-logs
mkdir -p "$logs"
setup_log=$logs/setup.log
setup_done=$logs/setup-done
rm -f "$setup_done"
# Every run repeated for a Wine fault is written here (archiver tests, the
# end-to-end driver) and printed at the end, so that no retry goes unseen.
export TESSEL_RETRY_LOG=$PWD/$logs/retries.log
: >"$TESSEL_RETRY_LOG"

# timed <label> <command...>: runs the command and prints how long it took.
timed() {
  local label=$1 began=$SECONDS rc
  shift
  "$@"
  rc=$?
  echo "=== $label $((SECONDS - began)) s"
  return "$rc"
}

# build_configuration <preset>: configures and builds one preset.
build_configuration() {
  local preset=$1 began=$SECONDS rc=0
  echo "=== $preset: configure and build"
  { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; } || rc=1
  echo "=== $preset: built in $((SECONDS - began)) s"
  return "$rc"
}

# run_configuration <preset>: configures, builds and tests one host preset.
run_configuration() {
  local preset=$1
  if ! build_configuration "$preset"; then
    failed+=("$preset (build)")
    return
  fi
  echo "=== $preset: test"
  timed "$preset: tested in" ctest --preset "$preset" -j "$jobs" || failed+=("$preset (tests)")
}

start=$SECONDS

# The Wine session starts at once and waits for the Windows build: the
# build's verdict lands in $built ("ok" or "failed").
built=$logs/windows-built
wine_log=$logs/windows.log
rm -f "$built"
set -m  # a process group of its own, so that one signal stops all of it
{
  bash scripts/setup.sh >"$setup_log" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] && echo ok >"$setup_done" || { echo failed >"$setup_done"; exit 1; }
  exec scripts/with-wine.sh -- bash -c '
  until [ -s "$1" ]; do sleep 0.5; done
  [ "$(cat "$1")" = ok ] || exit 125
  shift
  echo "=== windows: test (Wine session up, tests starting)"
  began=$SECONDS
  "$@"
  rc=$?
  echo "=== windows: tested in $((SECONDS - began)) s"
  exit "$rc"' wait-for-build "$built" ctest --preset windows -j "$jobs"
} >"$wine_log" 2>&1 </dev/null &
wine_job=$!
set +m
# ^C or a kill stops the Wine run too (with-wine.sh cleans up after itself).
stop_wine() { kill -- -"$wine_job" 2>/dev/null; wait "$wine_job" 2>/dev/null; }
trap 'stop_wine; exit 130' INT
trap 'stop_wine; exit 143' TERM

if build_configuration windows; then
  echo ok >"$built"
  echo "=== windows: tests running under Wine in the background (output: $wine_log)"
else
  echo failed >"$built"
  failed+=("windows (build)")
fi

# The host tests need the packages installed beside the build.
until [ -s "$setup_done" ] || ! kill -0 "$wine_job" 2>/dev/null; do sleep 0.5; done
if [ "$(cat "$setup_done" 2>/dev/null)" != ok ]; then
  echo "=== setup failed; its output:"
  cat "$setup_log"
  failed+=("setup")
fi
echo "=== setup: $(tail -n 1 "$setup_log" 2>/dev/null)"

# The host configurations, while the Wine tests run.
host_began=$SECONDS
run_configuration native
run_configuration native-asan
echo "=== native-tsan: concurrent layout tests under ThreadSanitizer"
timed "native-tsan: built and tested in" bash scripts/tsan.sh || failed+=("native-tsan")
echo "=== host configurations: $((SECONDS - host_began)) s"

wine_rc=0
wait "$wine_job" || wine_rc=$?
trap - INT TERM
echo
echo "=== windows: output of the Wine run"
cat "$wine_log"
case $wine_rc in
  0) ;;
  125) ;;  # the build failed: already counted
  *) failed+=("windows (tests)") ;;
esac

echo
if [ -s "$TESSEL_RETRY_LOG" ]; then
  echo "=== runs repeated for a Wine fault ($TESSEL_RETRY_LOG):"
  cat "$TESSEL_RETRY_LOG"
else
  echo "=== no run was repeated for a Wine fault"
fi
echo "=== all tests finished in $((SECONDS - start)) s"
if ((${#failed[@]})); then
  printf '=== FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "=== all passed"
