#!/usr/bin/env bash
# Checks every export name that sysbind resolves at run time against the
# export table of the system library it names, so that a misspelt name or a
# function filed under the wrong library fails here rather than at its first
# call. The reference libraries are Wine's, which the Windows tests run on.
#
#   export_names_test.sh <objdump> <sysbind source folder>
set -euo pipefail
objdump=$1
sources=$2

dll_folder=""
for candidate in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows \
                 /usr/lib64/wine/x86_64-windows /opt/wine-stable/lib/wine/x86_64-windows; do
  if [ -f "$candidate/user32.dll" ]; then dll_folder=$candidate; break; fi
done
if [ -z "$dll_folder" ]; then
  echo "export_names_test: Wine's 64-bit system libraries were not found" >&2
  exit 1
fi

# The descriptors, with line breaks inside declarations removed:
#   constinit Library user32{L"user32.dll"};
#   constinit Export<...> SendMessage{user32, "SendMessageW"};
text=$(cat "$sources"/*.cpp | tr '\n' ' ')
declare -A library_file
while read -r variable file; do
  library_file[$variable]=$file
done < <(grep -oP 'Library \K\w+\{L"[^"]+"\}' <<<"$text" | sed 's/{L"\(.*\)"}/ \1/')

declare -A exports_of
failures=0
checked=0
while read -r variable name; do
  file=${library_file[$variable]:-}
  if [ -z "$file" ]; then
    echo "export_names_test: $name refers to an unknown library descriptor $variable"
    failures=$((failures + 1))
    continue
  fi
  if [ -z "${exports_of[$file]:-}" ]; then
    if [ ! -f "$dll_folder/$file" ]; then
      echo "export_names_test: no $file in $dll_folder"
      failures=$((failures + 1))
      continue
    fi
    exports_of[$file]=" $("$objdump" -p "$dll_folder/$file" |
      sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] \([^[:space:]]*\).*/\1/p' | tr '\n' ' ')"
  fi
  if [[ ${exports_of[$file]} != *" $name "* ]]; then
    echo "export_names_test: $file does not export $name"
    failures=$((failures + 1))
  fi
  checked=$((checked + 1))
done < <(grep -oP '\{\s*\K\w+,\s*"\w+"\}' <<<"$text" | sed 's/,[[:space:]]*"\(.*\)"}/ \1/')

if ((checked == 0)); then
  echo "export_names_test: no export descriptors found in $sources" >&2
  exit 1
fi
if ((failures)); then
  echo "export_names_test: $failures of $checked export names are wrong"
  exit 1
fi
echo "export_names_test: all $checked export names exist in ${#library_file[@]} libraries"
