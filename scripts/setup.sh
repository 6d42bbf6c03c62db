#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: when everything is present it only checks and returns.
#
#   scripts/setup.sh [build] [bench] [fuzz]
#
# "build" installs only what configuring and compiling need (scripts/test.sh
# installs the rest beside the first build). The benchmark library and the
# fuzzing compiler are used by no test: the scripts that need them ask for
# them ("bench": Google Benchmark for the native benchmarks; "fuzz": clang
# and its fuzzing runtime).
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  libz-mingw-w64-dev zlib1g-dev nlohmann-json3-dev googletest libgtest-dev
  libbz2-dev liblzma-dev
  python3 ccache mold
)
run_packages=(
  wine wine64 xvfb xdotool x11-utils imagemagick fonts-nanum
  zip unzip 7zip
  openssl ca-certificates
  locales time
)
packages=("${build_packages[@]}" "${run_packages[@]}")
korean_locale=1
for extra in "$@"; do
  case $extra in
    build) packages=("${build_packages[@]}"); korean_locale=0 ;;
    bench) packages+=(libbenchmark-dev) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "setup: unknown package group $extra (build, bench, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Package lists fetched within the hour (by a first stage of this script) are current enough.
  find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -mmin -60 2>/dev/null | grep -q . || $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# Wine takes its Unix character set from the locale: without ko_KR.UTF-8
# generated, Korean command-line arguments reach Windows programs garbled.
if ((korean_locale)) && ! locale -a 2>/dev/null | grep -qix 'ko_KR.utf8'; then
  echo "setup: generating the ko_KR.UTF-8 locale"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo sed -i 's/^# *ko_KR.UTF-8 UTF-8/ko_KR.UTF-8 UTF-8/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi
echo "setup: all packages present"
