#!/usr/bin/env bash
# Keeps the Wine session's desktop up, as a user's shell does on Windows.
# Without a process on it, Wine closes the desktop a moment after each program
# ends and starts it again with the next one: a second lost per program, and a
# program started while the old desktop goes down may never show its window.
# The keeper is a command prompt that reads its commands from a named pipe in
# the session's folder; it also starts the desktop, detached from any test's
# output (a desktop started by a test would hold the test's output open).
#
#   wine-desktop.sh start     the keeper runs and the desktop is up
#   wine-desktop.sh restart   the desktop goes down and comes up again, as at a
#                             new sign-in: how a changed setting reaches every window
#   wine-desktop.sh dpi N     the session's DPI is N, taken up as at a new sign-in
#
# Runs inside a with-wine.sh session (WINEPREFIX and TESSEL_DESKTOP_KEEPER set).
set -euo pipefail
: "${WINEPREFIX:?run inside scripts/with-wine.sh}" "${TESSEL_DESKTOP_KEEPER:?run inside scripts/with-wine.sh}"
pipe=$TESSEL_DESKTOP_KEEPER

# The process ids of this session's desktop (other sessions on the machine
# have their own prefix).
session_desktops() {
  local process args
  for process in /proc/[0-9]*; do
    mapfile -d '' args 2>/dev/null <"$process/cmdline" || continue
    [[ "${args[0]:-}" == *explorer.exe && "${args[1]:-}" == /desktop ]] || continue
    if tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then echo "${process#/proc/}"; fi
  done
}

# Waits until this session's desktop is up ("up") or gone ("gone"), for at
# most $2 seconds (the first start in a new prefix can take a minute).
wait_desktop() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    if [ -n "$(session_desktops)" ]; then [ "$1" = up ] && return 0; else [ "$1" = gone ] && return 0; fi
    sleep 0.1
  done
  echo "wine-desktop: the desktop did not come $( [ "$1" = up ] && echo up || echo down) within $2 s" >&2
  return 1
}

start() {
  [ -p "$pipe" ] || mkfifo "$pipe"
  # Opened for reading and writing, the pipe never reaches its end: the prompt
  # waits for commands until it is told to exit (or the session ends).
  (exec 3<>"$pipe"; exec wine cmd <&3 >/dev/null 2>&1) &
  # The prompt's first command asks for the desktop window, which starts the
  # desktop as the prompt's child. (Bounded: a prompt that never started
  # would leave the writer waiting for a reader.)
  if ! timeout 60 sh -c 'echo "rundll32 user32.dll,GetDesktopWindow" >"$1"' sh "$pipe"; then
    echo "wine-desktop: the keeper did not start" >&2
    return 1
  fi
  wait_desktop up 180
}

stop() {
  # A prompt that no longer reads would block the writer: bounded.
  timeout 10 sh -c 'echo exit >"$1"' sh "$pipe" || true
  wait_desktop gone 30
}

case "${1:-}" in
  start) start ;;
  restart) stop; start ;;
  dpi)
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${2:?wine-desktop.sh dpi N}" /f \
      >/dev/null 2>&1
    stop
    start
    ;;
  *) echo "usage: wine-desktop.sh start|restart|dpi N" >&2; exit 2 ;;
esac
