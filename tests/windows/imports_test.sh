#!/usr/bin/env bash
# Fails when an executable imports any DLL other than kernel32 and the C
# runtime: every other system function must be reached through sysbind,
# which loads its library from the system directory by name.
#
#   imports_test.sh <objdump> <executable>
set -euo pipefail
objdump=$1
executable=$2

mapfile -t imported < <("$objdump" -p "$executable" | sed -n 's/^[[:space:]]*DLL Name: //p')
if ((${#imported[@]} == 0)); then
  echo "imports_test: no import table found in $executable" >&2
  exit 1
fi

offending=()
for dll in "${imported[@]}"; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | api-ms-win-crt-*) ;;
    *) offending+=("$dll") ;;
  esac
done

if ((${#offending[@]})); then
  echo "imports_test: $(basename "$executable") imports DLLs other than KERNEL32.dll and the C runtime:"
  printf '  offending: %s\n' "${offending[@]}"
  exit 1
fi
echo "imports_test: $(basename "$executable") imports only ${imported[*]}"
