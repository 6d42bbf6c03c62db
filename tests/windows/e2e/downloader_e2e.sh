#!/usr/bin/env bash
# The downloader end to end under Wine, driven like a user: the real program
# (carrying a test manifest whose parts come from the HTTPS test server, with
# a short idle limit), started from C:\e2e, its window worked from outside by
# the driver. Runs inside a with-wine.sh session with the HTTPS test server up.
#
#   downloader_e2e.sh PROGRAM DRIVER PLANTED_PROGRAM HTTPS_STATE WORK_DIR ATTACKER
#
# Each scenario prints what the user saw; the script fails if any check failed.
set -uo pipefail

program=$1 driver=$2 planted=$3 https_state=$4 work=$5 attacker=$6
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)

title="테셀 시험 다운로더 v2.0 (64비트)"
out_name="테셀시험(2.0)_64비트"
volumes=(product.zip product.z01 product.z02 product.z03)
run=$WINEPREFIX/drive_c/e2e
out=$run/$out_name
files=$https_state/files
failures=0

say() { printf '%s\n' "$*"; }
fail() { say "  FAIL: $*"; failures=$((failures + 1)); }
# Set when a case's window did not appear (start_program): that one failure
# stands for the case, whose later steps are not tried but said as not met.
window_missing=0
check() {  # check DESCRIPTION COMMAND...: a check the user would make
  local what=$1; shift
  if "$@"; then
    say "  ok: $what"
  elif ((window_missing)); then
    say "  not met: $what (the window never appeared)"
  else
    fail "$what"
  fi
}

# Retries for a Wine fault go to this log as well, which scripts/test.sh prints at its end.
retry_log=${TESSEL_RETRY_LOG:-$repo/build/test-logs/retries.log}
driver_output=$work/driver-output
# Wine's own error lines ("0124:err:channel:function ...").
wine_error_line='^[0-9a-f]\{4\}:err:'
# note_retry WHAT: says WHAT in the test's output and in the retry log, with
# the driver's whole output (Wine's error lines too).
note_retry() {
  say "  (Wine fault: $1)"
  mkdir -p "$(dirname "$retry_log")"
  {
    printf '%s downloader_e2e: %s\n' "$(date -u +%FT%TZ)" "$1"
    if [ -s "$driver_output" ]; then sed 's/^/    /' "$driver_output"; else echo "    (no output, no Wine error line)"; fi
  } >>"$retry_log"
}
# Runs the driver once with Wine's error channel on; shows what the driver
# itself printed, keeps all of it in $driver_output.
# Its two streams stay apart: a caller reads the answer on standard output,
# and the driver says why on standard error.
drive_once() {
  local rc
  WINEDEBUG=-all,err+all wine "$driver" "$@" >"$driver_output.out" 2>"$driver_output.err"
  rc=$?
  cat "$driver_output.out" "$driver_output.err" >"$driver_output"
  grep -v -x 'demo_driver: sent' "$driver_output.out"
  grep -v -e "$wine_error_line" "$driver_output.err" >&2
  return "$rc"
}
# Runs the driver; its own answers are 0 (yes) and 1 (no, said why). Another
# status is Wine ending it: a command that had not yet sent its message runs
# once more (logged); one that had sent it (a click, say) is never repeated.
# After a case's window failed to appear, nothing is tried until the next start.
drive() {
  local rc
  if ((window_missing)) && [ "$1" != list-windows ]; then
    say "  (not tried: $1 \"${2:-}\")"
    return 1
  fi
  drive_once "$@"
  rc=$?
  ((rc > 1)) || return "$rc"
  if grep -qx 'demo_driver: sent' "$driver_output"; then
    note_retry "Wine ended the driver's $1 \"${2:-}\" with status $rc after it had sent its message; not repeated"
    return 0
  fi
  note_retry "Wine ended the driver's $1 \"${2:-}\" with status $rc before it acted; running it once more"
  drive_once "$@"
}

# The scenario the server plays for the next run: "MODE NAME", or nothing.
scenario() { printf '%s\n' "${1:-}" >"$files/e2e-scenario"; }

# Wine's temporary folder for this user, as a Unix path.
temp_dir() {
  local windows
  windows=$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
  winepath -u "$windows" 2>/dev/null
}

# The session's DPI, taken up by the desktop as at a new sign-in.
set_dpi() { bash "$repo/scripts/wine-desktop.sh" dpi "$1"; }

# Starts the program (or the one named, from the run folder too) from the run
# folder, its save folder, and waits for its window.
start_program() {
  program_exe=${1:-downloader_e2e.exe}
  window_missing=0
  rm -f "$run/exit-status"
  (cd "$run" && { wine "$program_exe"; echo $? >"$run/exit-status"; }) &
  program_job=$!
  if ! drive wait-window "$title"; then
    fail "the window did not appear"
    report_missing_window
    window_missing=1
  fi
}

# What a user would have seen instead of the window: whether the program still
# runs (and its status if not), and the windows that are shown.
report_missing_window() {
  if kill -0 "$program_job" 2>/dev/null; then
    say "  (the program still runs; the windows shown:)"
  else
    say "  (the program ended with status $(cat "$run/exit-status" 2>/dev/null || echo unknown); the windows shown:)"
  fi
  wine "$driver" list-windows -
}

# Waits for the program to end; every end is status 1 (the window's closing).
# In a case whose window never appeared, a program still running is ended.
expect_exit() {
  local waited=0
  if ((window_missing)); then
    kill -0 "$program_job" 2>/dev/null && wine taskkill /f /im "$program_exe" >/dev/null 2>&1
    while kill -0 "$program_job" 2>/dev/null && ((waited < 100)); do sleep 0.1; waited=$((waited + 1)); done
    return
  fi
  while kill -0 "$program_job" 2>/dev/null && ((waited < 600)); do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$program_job" 2>/dev/null; then
    fail "the program did not end"
    return
  fi
  wait "$program_job" 2>/dev/null
  check "the program ended with status 1" test "$(cat "$run/exit-status" 2>/dev/null)" = 1
}

size_of() { stat -c %s "$1" 2>/dev/null || echo missing; }
same_size() { test "$(size_of "$out/$1")" = "$(size_of "$files/$1")"; }
no_archiver() { test ! -e "$temp/7za.exe"; }
parts_gone() { ! ls "$out"/product.* >/dev/null 2>&1; }

# A run that completes, once "다운로드 시작" is pressed: the completion notice
# (the check said as $1), the program's end, the product unpacked, no parts left.
completed_run() {
  check "${1:-the completion notice is shown}" drive wait-notice "다운로드를 완료하였습니다."
  drive answer-notice "다운로드를 완료하였습니다."
  expect_exit
  check "the unpacked folder equals the product" diff -r "$work/product" "$out"
  check "the parts are gone" parts_gone
}

# Starts a run with the server playing $1 and waits for the failure notice $2.
failed_run() {
  scenario "$1"
  rm -rf "$out"
  start_program
  drive click "다운로드 시작"
  check "the notice \"$2\" is shown" drive wait-notice "$2"
  drive answer-notice "$2"
  check "the start button is enabled again" drive wait-enabled "다운로드 시작"
  check "the change-folder button is enabled again" drive wait-enabled "경로변경"
  # Only now could a completion wrongly queued after the failure show.
  sleep 1
  check "no completion notice" drive no-notice "다운로드를 완료하였습니다."
}

# A run refused for want of its own archiver: the notice, answered; the start
# button stays enabled; the window closed. The server plays a full run.
archiver_missing_run() {
  local notice="7za.exe (7zip 압축프로그램)을 찾을 수 없습니다."
  scenario
  rm -rf "$out"
  start_program
  drive click "다운로드 시작"
  check "the notice \"$notice\" is shown" drive wait-notice "$notice"
  drive answer-notice "$notice"
  check "the start button stays enabled" drive wait-enabled "다운로드 시작"
  drive close "$title"
  expect_exit
}

mkdir -p "$run" "$work"
cp "$program" "$run/downloader_e2e.exe"
python3 "$repo/app/demo/make_product.py" "$work" >/dev/null || { say "e2e: could not make the product"; exit 1; }
cp "$work"/files/product.* "$files/"
temp=$(temp_dir)
[ -d "$temp" ] || { say "e2e: Wine's temporary folder not found ($temp)"; exit 1; }
rm -f "$temp/7za.exe" "$temp/planted-ran"
trap 'set_dpi 96; scenario' EXIT

say "== the window at 96 and 144 dpi: 500 and 750 pixels wide, no text clipped"
for dpi_width in 96:500 144:750; do
  set_dpi "${dpi_width%:*}"
  start_program
  check "at ${dpi_width%:*} dpi" drive layout "$title" "${dpi_width#*:}" "${dpi_width%:*}"
  drive close "$title"
  expect_exit
done
set_dpi 96

say "== a full run"
scenario
rm -rf "$out"
start_program
drive click "다운로드 시작"
completed_run
check "the archiver is gone" no_archiver

say "== a part answered with 404"
failed_run "404 product.z01" "다운로드 실패"
check "the part before it stays whole" same_size product.zip
check "the failed part holds no error page" test "$(size_of "$out/product.z01")" = 0
drive close "$title"
expect_exit

say "== the first part answered with 500"
failed_run "500 product.zip" "다운로드 실패"
check "the failed part holds no error page" test "$(size_of "$out/product.zip")" = 0
drive close "$title"
expect_exit

say "== a server that stalls mid-part (idle limit 3 s in this build)"
failed_run "stall product.z02" "다운로드 실패"
check "the parts before it stay whole" same_size product.z01
drive close "$title"
expect_exit

say "== a corrupt volume"
failed_run "corrupt product.z01" "압축해제 실패"
for volume in "${volumes[@]}"; do check "$volume is kept" same_size "$volume"; done
check "the archiver is gone" no_archiver
drive close "$title"
expect_exit

say "== a read-only stranger's program planted as %TEMP%\\7za.exe: left alone, the run uses its own"
cp "$planted" "$temp/7za.exe"
chmod a-w "$temp/7za.exe"
scenario
rm -rf "$out"
start_program
drive click "다운로드 시작"
completed_run
check "the planted program never ran" test ! -e "$temp/planted-ran"
check "the planted program is untouched" cmp -s "$planted" "$temp/7za.exe"
chmod u+w "$temp/7za.exe"
rm -f "$temp/7za.exe" "$temp/planted-ran"

say "== the window closed in the middle of a download"
scenario "slow product.z01"
rm -rf "$out"
start_program
drive click "다운로드 시작"
check "the second part is downloading" drive wait-text "2 번째 파일을 다운로드 중입니다.."
sleep 1
drive close "$title"
expect_exit
partial=$(size_of "$out/product.z01")
check "the partial part is left ($partial of $(size_of "$files/product.z01") bytes)" \
  test "$partial" != missing -a "$partial" -lt "$(size_of "$files/product.z01")"

# ---- The failure log and links planted in the save folder ----

# The failure log of Wine's user, as a Unix path (%LOCALAPPDATA%\누리소프트\젤파 다운로더\failures.log).
failure_log() {
  local windows
  windows=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
  printf '%s/누리소프트/젤파 다운로더/failures.log' "$(winepath -u "$windows" 2>/dev/null)"
}
# Whether the log's lines after the first $1 hold one with every further argument.
logged_since() {
  local skip=$1; shift
  tail -n +"$((skip + 1))" "$log_file" 2>/dev/null | { while IFS= read -r line; do
    all=1
    for word in "$@"; do [[ $line == *"$word"* ]] || all=0; done
    ((all)) && exit 0
  done; exit 1; }
}
log_lines() { wc -l <"$log_file" 2>/dev/null || echo 0; }
log_file=$(failure_log)
# A run that fails with "다운로드 실패" in what the scenario planted (the output folder is kept).
failed_run_keeping_out() {
  start_program
  drive click "다운로드 시작"
  check "the notice \"다운로드 실패\" is shown" drive wait-notice "다운로드 실패"
  drive answer-notice "다운로드 실패"
  check "no completion notice" drive no-notice "다운로드를 완료하였습니다."
  check "the start button is enabled again" drive wait-enabled "다운로드 시작"
}

say "== a failure's reason in the log (a 404 part)"
before=$(log_lines)
failed_run "404 product.z01" "다운로드 실패"
check "a line names the part, the host and the status" logged_since "$before" "| product.z01 | localhost:" "HTTP status 404"
check "the line starts with the local time" \
  bash -c 'tail -n 1 "$1" | grep -qE "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \| "' _ "$log_file"
drive close "$title"
expect_exit

say "== an output folder planted as a link to another folder"
scenario
rm -rf "$out" "$work/link-target"
mkdir -p "$work/link-target"
ln -s "$work/link-target" "$out"
before=$(log_lines)
failed_run_keeping_out
check "nothing was written to the link's target" test -z "$(ls -A "$work/link-target")"
check "the link is left as it was" test -L "$out"
check "the log names the refused link" logged_since "$before" "output folder" "reparse point"
drive close "$title"
expect_exit
rm -f "$out"

say "== a part planted as a link to another file"
scenario
rm -rf "$out"
mkdir -p "$out"
printf 'not yours to truncate\n' >"$work/link-victim"
ln -s "$work/link-victim" "$out/product.z01"
before=$(log_lines)
failed_run_keeping_out
check "the link's target is untouched" test "$(cat "$work/link-victim")" = "not yours to truncate"
check "the log names the part and the refused link" logged_since "$before" "| product.z01 |" "refused"
drive close "$title"
expect_exit
rm -rf "$out"

say "== a link planted as %TEMP%\\7za.exe, leading to another file: left alone, the run uses its own"
printf 'not yours to delete\n' >"$work/temp-victim"
rm -f "$temp/7za.exe"
ln -s "$work/temp-victim" "$temp/7za.exe"
scenario
rm -rf "$out"
start_program
drive click "다운로드 시작"
completed_run
check "the link's target is untouched" test "$(cat "$work/temp-victim" 2>/dev/null)" = "not yours to delete"
check "the link is left as it was" test -L "$temp/7za.exe"
rm -f "$temp/7za.exe" "$work/temp-victim"

# ---- What runs, and what is left running ----

# The user's TEMP and TMP values as "NAME TYPE DATA" lines, and putting them back.
temp_values() { wine reg query 'HKCU\Environment' 2>/dev/null | tr -d '\r' | sed -n 's/^ *\(TEMP\|TMP\) \+\(REG_[A-Z_]*\) \+/\1 \2 /p'; }
restore_temp() {
  local name type data
  while read -r name type data; do
    wine reg add 'HKCU\Environment' /v "$name" /t "$type" /d "$data" /f >/dev/null 2>&1
  done <<<"$1"
}
set_temp() {
  local name
  for name in TEMP TMP; do wine reg add 'HKCU\Environment' /v "$name" /t REG_SZ /d "$1" /f >/dev/null 2>&1; done
}
# The archiver the running program wrote under the Unix folder $1 (its own folder there), or nothing.
own_archiver() { ls -d "$1"/downloader-*/7za.exe 2>/dev/null | head -n 1; }

say "== a writable %TEMP%\\7za.exe, a temporary folder reached through a link that is re-pointed during the download, and a program that keeps attacking the held archiver"
link_temp=$WINEPREFIX/drive_c/e2e-temp   # TEMP and TMP name it; a link, as a junction would be on Windows
temp_a=$WINEPREFIX/drive_c/e2e-temp-a    # where the link leads when the archiver is written
temp_b=$WINEPREFIX/drive_c/e2e-temp-b    # where it leads from the middle of the download: a stranger's program
rm -rf "$link_temp" "$temp_a" "$temp_b"
mkdir -p "$temp_a" "$temp_b"
ln -s e2e-temp-a "$link_temp"
cp "$planted" "$temp_a/7za.exe"
cp "$planted" "$temp_b/7za.exe"
saved_temp=$(temp_values)
trap 'set_dpi 96; scenario; restore_temp "$saved_temp"' EXIT
set_temp 'C:\e2e-temp'
scenario "slow product.z01"
rm -rf "$out"
start_program
drive click "다운로드 시작"
check "the second part is downloading" drive wait-text "2 번째 파일을 다운로드 중입니다.."
check "the writable planted program is left as it was" cmp -s "$planted" "$temp_a/7za.exe"
own=$(own_archiver "$temp_a")
check "the archiver was written into a folder of its own (${own#"$temp_a"/})" test -n "$own"
own_folder=$(basename "$(dirname "$own")")
wine "$attacker" "C:\\e2e-temp\\$own_folder\\7za.exe" 'C:\e2e-temp-b\7za.exe' 3 'C:\e2e-temp-b\attack-report.txt'
read -r tries successes < <(head -n 1 "$temp_b/attack-report.txt" | tr -d '\r')
check "the attacker tried ($tries tries)" test "${tries:-0}" -gt 0
check "no attempt to delete, rename, replace or write the held archiver succeeded ($(tail -n +2 "$temp_b/attack-report.txt" | tr -d '\r' | sort | uniq -c | tr '\n' ' '))" \
  test "${successes:-1}" = 0
ln -sfn e2e-temp-b "$link_temp"
check "the completion notice is shown" drive wait-notice "다운로드를 완료하였습니다."
drive answer-notice "다운로드를 완료하였습니다."
expect_exit
check "the carried archiver ran: the unpacked folder equals the product" diff -r "$work/product" "$out"
check "the planted program never ran" test ! -e "$temp_a/planted-ran" -a ! -e "$temp_b/planted-ran"
check "the archiver and its folder are gone from where they were written" test ! -e "$temp_a/$own_folder"
check "the planted program the archiver was written beside is untouched" cmp -s "$planted" "$temp_a/7za.exe"
check "nothing was deleted through the re-pointed link" cmp -s "$planted" "$temp_b/7za.exe"
restore_temp "$saved_temp"
rm -rf "$link_temp" "$temp_a" "$temp_b"

say "== a second run after a failure, in the same process"
scenario "404 product.z01"
rm -rf "$out"
start_program
drive click "다운로드 시작"
check "the notice \"다운로드 실패\" is shown" drive wait-notice "다운로드 실패"
drive answer-notice "다운로드 실패"
check "the start button is enabled again" drive wait-enabled "다운로드 시작"
scenario
drive click "다운로드 시작"
completed_run "the second run completes"
check "the archiver is gone" no_archiver

# A product whose unpacking takes a while: 2.9 MB of random bytes and 500 MB
# of zeros, which compress to almost nothing, in the same four volumes.
make_slow_product() {
  python3 - "$1" <<'PY'
import os, random, shutil, subprocess, sys
out = os.path.abspath(sys.argv[1])
product, files = os.path.join(out, "product"), os.path.join(out, "files")
shutil.rmtree(out, ignore_errors=True)
os.makedirs(product)
os.makedirs(files)
with open(os.path.join(product, "random.bin"), "wb") as f:
    f.write(random.Random(18).randbytes(2_900_000))
with open(os.path.join(product, "zeros.bin"), "wb") as f:
    block = bytes(1 << 20)
    for _ in range(500):
        f.write(block)
subprocess.run(["zip", "-q", "-X", "-r", "-s", "1m", os.path.join(files, "product.zip"), "."], cwd=product, check=True)
shutil.rmtree(product)
made = sorted(os.listdir(files))
if made != ["product.z01", "product.z02", "product.z03", "product.zip"]:
    sys.exit(f"make_slow_product: zip made {made}")
PY
}

# slow_product_unpacked FOLDER: FOLDER holds exactly the slow product's two
# files (no part, no temporary, nothing else) with their bytes.
slow_product_unpacked() {
  python3 - "$1" <<'PY'
import hashlib, os, random, sys
folder = sys.argv[1]
found = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)
if found != ["random.bin", "zeros.bin"]:
    sys.exit(f"the output folder holds {found}")
with open(os.path.join(folder, "random.bin"), "rb") as f:
    if f.read() != random.Random(18).randbytes(2_900_000):
        sys.exit("random.bin differs from the product")
zeros = hashlib.sha256()
with open(os.path.join(folder, "zeros.bin"), "rb") as f:
    while block := f.read(1 << 20):
        zeros.update(block)
if zeros.digest() != hashlib.sha256(bytes(500 << 20)).digest():
    sys.exit("zeros.bin differs from the product")
PY
}

say "== the window closed while unpacking: the archiver ends with the program, and a relaunch into the same folder completes"
if make_slow_product "$work/slow"; then
  cp "$work"/slow/files/product.* "$files/"
  scenario
  rm -rf "$out"
  start_program
  drive click "다운로드 시작"
  check "the archiver is unpacking" drive wait-process 7za.exe
  drive close "$title"
  check "the archiver is gone within a second" drive process-gone 7za.exe
  expect_exit
  # The relaunch goes into the same output folder, which holds whatever the
  # stopped run left there: no temporary of it may outlive it.
  start_program
  drive click "다운로드 시작"
  check "the relaunch completes" drive wait-notice "다운로드를 완료하였습니다."
  drive answer-notice "다운로드를 완료하였습니다."
  expect_exit
  check "the output folder equals the product, with nothing of the stopped run" slow_product_unpacked "$out"
  cp "$work"/files/product.* "$files/"
  rm -rf "$out" "$work/slow"
else
  fail "the slow product could not be made"
fi

say "== the folder dialog keeps the window disabled, so that no run starts with the old folder"
start_program
drive click "경로변경"
check "the folder dialog is shown" drive wait-notice "경로 선택"
check "the window is disabled while the dialog is open" drive window-disabled "$title"
drive cancel-dialog "경로 선택"
check "the start button can be pressed again" drive wait-enabled "다운로드 시작"
check "the save folder is kept" drive wait-text 'C:\e2e'
drive close "$title"
expect_exit

# ---- Links re-pointed and parts rewritten while the program works ----

# The notice a run ends with ("다운로드를 완료하였습니다.", "다운로드 실패" or
# "압축해제 실패"), or nothing after two minutes.
run_outcome() {
  local waited=0 notice
  while ((waited < 240)); do
    for notice in "다운로드를 완료하였습니다." "다운로드 실패" "압축해제 실패"; do
      drive no-notice "$notice" 2>/dev/null || { printf '%s' "$notice"; return; }
    done
    sleep 0.5
    waited=$((waited + 1))
  done
}
# Answers the outcome's notice and ends the program (which a failed run leaves open).
end_run() {
  drive answer-notice "$1"
  [ "$1" = "다운로드를 완료하였습니다." ] || drive close "$title"
  expect_exit
}

# The save folder C:\e2e-J is a link to C:\e2e-real (the program runs from
# there); after the first part it is re-pointed to C:\e2e-other, which holds
# an output folder of that name. Everything must still go into the folder
# that was opened: nothing lands in the other one.
relinked_save_folder_case() {
  say "== the save folder reached through a link that is re-pointed after the first part"
  local link=$WINEPREFIX/drive_c/e2e-J real=$WINEPREFIX/drive_c/e2e-real other=$WINEPREFIX/drive_c/e2e-other outcome
  rm -rf "$link" "$real" "$other"
  mkdir -p "$real" "$other/$out_name"
  cp "$run/downloader_e2e.exe" "$real/"
  ln -s e2e-real "$link"
  scenario "slow product.z01"
  start_program 'C:\e2e-J\downloader_e2e.exe'
  drive click "다운로드 완료후 저장경로 열기"  # no explorer left holding the folders
  drive click "다운로드 시작"
  check "the second part is downloading" drive wait-text "2 번째 파일을 다운로드 중입니다.."
  ln -sfn e2e-other "$link"
  outcome=$(run_outcome)
  check "the run completes (it ended with \"${outcome:-no notice}\")" test "$outcome" = "다운로드를 완료하였습니다."
  end_run "$outcome"
  check "nothing landed in the folder the link leads to now ($(ls -A "$other/$out_name" | tr '\n' ' '))" \
    test -z "$(ls -A "$other/$out_name")"
  check "the product is unpacked in the folder that was opened" diff -r "$work/product" "$real/$out_name"
  check "the link is left as it was re-pointed" test "$(readlink "$link")" = e2e-other
  rm -rf "$link" "$real" "$other"
}
relinked_save_folder_case

# While the second part downloads, a program of the same user tries to
# delete, rename, overwrite and open for writing the first, downloaded part.
rewritten_part_case() {
  say "== a downloaded part attacked by another program before the unpacking"
  local report=$run/part-attack.txt tries successes outcome
  scenario "slow product.z01"
  rm -rf "$out" "$report"
  start_program
  drive click "다운로드 완료후 저장경로 열기"
  drive click "다운로드 시작"
  check "the second part is downloading" drive wait-text "2 번째 파일을 다운로드 중입니다.."
  wine "$attacker" "C:\\e2e\\$out_name\\product.zip" "$(winepath -w "$planted")" 2 'C:\e2e\part-attack.txt'
  read -r tries successes < <(head -n 1 "$report" | tr -d '\r')
  check "the attacker tried ($tries tries)" test "${tries:-0}" -gt 0
  check "no attempt to delete, rename, replace or write the part succeeded ($(tail -n +2 "$report" | tr -d '\r' | sort | uniq -c | tr '\n' ' '))" \
    test "${successes:-1}" = 0
  outcome=$(run_outcome)
  check "the run completes (it ended with \"${outcome:-no notice}\")" test "$outcome" = "다운로드를 완료하였습니다."
  end_run "$outcome"
  check "the unpacked folder equals the product" diff -r "$work/product" "$out"
  rm -f "$report"
}
rewritten_part_case

# ---- Behind the user's proxy ----
# downloader_e2e_proxy.exe (built beside the program) carries the same product
# from https://parts.test:PORT/, a name that only the test server's loopback
# proxy resolves: a run succeeds only through the proxy set in the user's
# Internet settings. The setting is put back afterwards, also on a failure.
internet_settings='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections'

# The user's proxy setting as the hex of the binary value, or nothing when unset.
saved_user_proxy() {
  wine reg query "$internet_settings" /v DefaultConnectionSettings 2>/dev/null | tr -d '\r' |
    awk '$1 == "DefaultConnectionSettings" && $2 == "REG_BINARY" { print $3 }'
}
# set_user_proxy FLAGS PROXY BYPASS: the binary value WinHTTP reads (version
# 0x46, a counter, flags 1 direct / 2 proxy, then proxy, bypass list and
# script address, each a 32-bit length and the text, then zeros).
set_user_proxy() {
  local value
  value=$(python3 -c 'import struct, sys
flags, proxy, bypass = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3].encode()
value = struct.pack("<III", 0x46, 7, flags)
for text in (proxy, bypass, b""):
    value += struct.pack("<I", len(text)) + text
print((value + bytes(32)).hex())' "$@")
  wine reg add "$internet_settings" /v DefaultConnectionSettings /t REG_BINARY /d "$value" /f >/dev/null 2>&1
}
restore_user_proxy() {
  if [ -n "$user_proxy_before" ]; then
    wine reg add "$internet_settings" /v DefaultConnectionSettings /t REG_BINARY /d "$user_proxy_before" /f >/dev/null 2>&1
  else
    wine reg delete "$internet_settings" /v DefaultConnectionSettings /f >/dev/null 2>&1
  fi
}
# The program whose parts lie behind the proxy.
start_proxy_program() { start_program downloader_e2e_proxy.exe; }

proxy_scenarios() {
  local proxy_port proxy_log=$files/proxy-log tunnels
  proxy_port=$(awk '{ print $4 }' "$https_state/ports")
  cp "$(dirname "$program")/downloader_e2e_proxy.exe" "$run/downloader_e2e_proxy.exe"
  user_proxy_before=$(saved_user_proxy)
  trap "restore_user_proxy; $(trap -p EXIT | sed "s/^trap -- '\(.*\)' EXIT$/\1/")" EXIT
  scenario

  say "== no proxy set: the part host cannot be reached directly"
  set_user_proxy 1 "" ""
  rm -rf "$out"
  start_proxy_program
  drive click "다운로드 시작"
  check "the notice \"다운로드 실패\" is shown" drive wait-notice "다운로드 실패"
  drive answer-notice "다운로드 실패"
  drive close "$title"
  expect_exit

  say "== a full run through the proxy of the user's Internet settings"
  set_user_proxy 3 "127.0.0.1:$proxy_port" "<local>"
  : >"$proxy_log"
  rm -rf "$out"
  start_proxy_program
  # No explorer for this run: one left open holds the test's output open after the end.
  drive click "다운로드 완료후 저장경로 열기"
  drive click "다운로드 시작"
  completed_run
  tunnels=$(grep -c "^CONNECT parts.test:[0-9]* " "$proxy_log" 2>/dev/null)
  check "every part came through the proxy ($tunnels tunnels for ${#volumes[@]} parts)" \
    test "${tunnels:-0}" -ge "${#volumes[@]}"
  restore_user_proxy
}
proxy_scenarios

# A proxy that asks for a user name and password: the program asks nobody for
# one, so the run fails, and the log says why. (Wine reports the 407 to the
# tunnel's CONNECT as a secure-channel error, 12157, so under Wine the log
# names the proxy and that error; job_system_test shows the proxy's 407 and
# its scheme named in the error, through a plain-HTTP request.)
proxy_basic_sign_in_case() {
  say "== a proxy that asks for a user name and password (Basic)"
  local proxy_port before
  proxy_port=$(awk '{ print $4 }' "$https_state/ports")
  user_proxy_before=$(saved_user_proxy)
  set_user_proxy 3 "127.0.0.1:$proxy_port" "<local>"
  echo Basic >"$files/proxy-auth"
  before=$(log_lines)
  rm -rf "$out"
  start_proxy_program
  drive click "다운로드 시작"
  check "the notice \"다운로드 실패\" is shown" drive wait-notice "다운로드 실패"
  drive answer-notice "다운로드 실패"
  drive close "$title"
  expect_exit
  check "the log names the part and the proxy" logged_since "$before" "| product.zip |" "proxy 127.0.0.1:$proxy_port"
  rm -f "$files/proxy-auth"
  restore_user_proxy
}
proxy_basic_sign_in_case

# The completed runs opened the explorer, which Wine keeps running with this
# script's output inherited; end it, so that the test's output can close.
wine taskkill /f /im explorer.exe >/dev/null 2>&1

if ((failures)); then
  say "e2e: $failures check(s) failed"
  exit 1
fi
say "e2e: all scenarios passed"
