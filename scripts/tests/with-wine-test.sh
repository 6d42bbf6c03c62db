#!/usr/bin/env bash
# with-wine.sh when the Wine prefix cannot be made: it shows wineboot's own
# output and fails, instead of running the command in a broken session.
# Stand-ins for wine and wineserver come first on PATH; Xvfb is the real one.
set -uo pipefail
script=$(cd "$(dirname "$0")/.." && pwd)/with-wine.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/wine" <<'STUB'
#!/bin/sh
echo "stand-in wineboot: cannot create the prefix"
exit 3
STUB
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/wine" "$work/bin/wineserver"

output=$(PATH="$work/bin:$PATH" bash "$script" --prefix "$work/wine" -- touch "$work/ran" 2>&1)
rc=$?
failed=0
[ "$rc" -ne 0 ] || { echo "FAIL: exit status 0"; failed=1; }
grep -q "stand-in wineboot: cannot create the prefix" <<<"$output" || { echo "FAIL: wineboot's output not shown"; failed=1; }
[ ! -e "$work/ran" ] || { echo "FAIL: the command ran"; failed=1; }
echo "$output"
exit "$failed"
