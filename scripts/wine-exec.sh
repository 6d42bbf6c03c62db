#!/usr/bin/env bash
# Runs one Windows executable under Wine. ctest uses it as the emulator for the
# cross build; inside scripts/with-wine.sh it reuses that session, otherwise it
# opens a session of its own for this one program.
set -euo pipefail
if [ -z "${TESSEL_IN_WINE:-}" ]; then
  exec "$(dirname "$0")/with-wine.sh" -- "$0" "$@"
fi
exec wine "$@"
