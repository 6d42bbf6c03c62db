#!/usr/bin/env bash
# The main job for real: the downloader, under Wine, downloads a split ZIP
# product from a loopback HTTPS server and unpacks it, while screenshots of
# its window are taken.
#
#   bash scripts/demo.sh   # results in build/demo/: window-96.png, notice.png, window-144.png, run/
#
# Steps: build the demo program (the real downloader carrying a manifest
# whose four parts come from https://localhost:48443/) and the driver; make
# the product and its volumes; start the HTTPS server with a test CA trusted
# for the run; start the program from build/demo/run (its save folder)
# inside Wine's virtual desktop (which draws title bars, as Windows would);
# press "다운로드 시작" and answer the completion notice with the driver;
# check that the unpacked folder equals the product and that the parts are
# gone; show the window once more at 144 dpi for its screenshot; stop the
# server and take the test CA out of the store again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target downloader_demo demo_driver

demo=build/demo
rm -rf "$demo/run" "$demo/run-144"
mkdir -p "$demo/run"
python3 app/demo/make_product.py "$demo"
cp build/windows/app/downloader_demo.exe "$demo/run/"
driver=build/windows/tools/demo_driver.exe

stop_server() { python3 scripts/https-server.py stop "$demo"; }
trap stop_server EXIT
python3 scripts/https-server.py start "$demo" 48443
echo "demo: HTTPS server on https://localhost:48443/, test CA trusted for this run"

export DEMO_DIR=$demo DRIVER=$driver
scripts/with-wine.sh -- bash -c '
  set -euo pipefail
  title="테셀 데모 다운로더 v1.0 (64비트)"
  desktop() {  # desktop on|off: every window inside one virtual desktop with title bars, or not
    if [ "$1" = on ]; then
      wine reg add "HKCU\Software\Wine\Explorer" /v Desktop /d Default /f >/dev/null 2>&1
      wine reg add "HKCU\Software\Wine\Explorer\Desktops" /v Default /d 1000x560 /f >/dev/null 2>&1
    else
      wine reg delete "HKCU\Software\Wine\Explorer" /v Desktop /f >/dev/null 2>&1 || true
    fi
  }
  dpi() { wine reg add "HKCU\Control Panel\Desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }
  # Both settings reach the session as at a new sign-in.
  sign_in() { bash scripts/wine-desktop.sh restart; }
  # The prefix is shared with the tests: leave it as it was.
  trap "desktop off; dpi 96" EXIT
  desktop on

  # First the window at 144 dpi (before the explorer that the run opens can cover it).
  dpi 144
  sign_in
  mkdir -p "$DEMO_DIR/run-144"
  cp "$DEMO_DIR/run/downloader_demo.exe" "$DEMO_DIR/run-144/"
  ( cd "$DEMO_DIR/run-144"; wine downloader_demo.exe || true ) &
  wine "$DRIVER" wait-window "$title"
  sleep 1
  import -window root "$DEMO_DIR/window-144.png"
  echo "demo: the window at 144 dpi ($DEMO_DIR/window-144.png)"
  wine "$DRIVER" close "$title"
  wait

  dpi 96
  sign_in
  ( cd "$DEMO_DIR/run"; set +e; wine downloader_demo.exe; echo $? > exit-status ) &
  wine "$DRIVER" wait-window "$title"
  sleep 1
  import -window root "$DEMO_DIR/window-96.png"
  echo "demo: the window is shown ($DEMO_DIR/window-96.png); pressing 다운로드 시작"
  wine "$DRIVER" click "다운로드 시작"
  wine "$DRIVER" wait-notice "다운로드를 완료하였습니다."
  sleep 1
  import -window root "$DEMO_DIR/notice.png"
  echo "demo: download and unpacking finished ($DEMO_DIR/notice.png)"
  wine "$DRIVER" answer-notice "다운로드를 완료하였습니다."
  wait
'

status=$(cat "$demo/run/exit-status")
out="$demo/run/테셀데모(1.0)_64비트"
echo "demo: the program ended with status $status (closing always ends it with 1)"
[ "$status" = 1 ] || { echo "demo: FAILED: unexpected exit status" >&2; exit 1; }
diff -r "$demo/product" "$out" || { echo "demo: FAILED: the unpacked folder differs from the product" >&2; exit 1; }
if ls "$out"/product.* >/dev/null 2>&1; then
  echo "demo: FAILED: downloaded parts were left behind" >&2
  exit 1
fi
echo "demo: OK: $out holds the product; screenshots in $demo/window-96.png, $demo/notice.png and $demo/window-144.png"
