#!/bin/sh
# Makes a precompiled header, or takes the one made before from the same
# input. GCC writes a different file each time it makes one, so ccache, which
# hashes the .gch into the key of every source compiled with it, could serve
# none of those sources after a fresh one was made; a stored header, byte for
# byte the same, lets it serve them all.
#
# The key is the header preprocessed with its macro definitions kept (-dD):
# a change to any header it reads, a new #undef included, makes a new one
# (ccache's own key for .gch files missed such a change). Paths under the
# source folder are hashed relative to it, as ccache does with CCACHE_BASEDIR,
# so clones share entries.
#
#   pch-cache.sh COMPILER ARGS...   (a .gch compile as CMake writes it)
# TESSEL_PCH_CACHE names the store (default ~/.cache/tessel-pch); it keeps
# the TESSEL_PCH_CACHE_ENTRIES (default 12) most recently used headers.
set -eu

store=${TESSEL_PCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessel-pch}
keep=${TESSEL_PCH_CACHE_ENTRIES:-12}
base=${CCACHE_BASEDIR:-/nonexistent}
compiler=$1
shift

# Pass 1: the arguments that decide what the header holds, and the files.
output="" depfile="" target="" header="" flags=""
skip=""
for arg; do
  if [ -n "$skip" ]; then
    case $skip in
      -o) output=$arg ;;
      -MF) depfile=$arg ;;
      -MT) target=$arg ;;
      -include) header=$arg ;;
    esac
    skip=""
    continue
  fi
  case $arg in
    -o | -MF | -MT | -include | -x) skip=$arg ;;
    -c | -MD) ;;
    *.cxx) ;;  # the stub source that includes the header
    *) flags="$flags $arg" ;;
  esac
done
if [ -z "$output" ] || [ -z "$header" ] || [ -n "${CCACHE_DISABLE:-}" ]; then
  exec "$compiler" "$@"  # not the form this script knows, or no caching wanted: make it as asked
fi

mkdir -p "$store"
work=$(mktemp "$store/.tmp.XXXXXX")
trap 'rm -f "$work" "$work.i"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The header preprocessed as a source of its own (GCC substitutes no .gch for
# the main file), which also writes the dependency file ninja needs.
# shellcheck disable=SC2086  # the flags are words
# Its warnings (a system_header pragma outside an include) are noise; its
# errors the compile below reports.
"$compiler" $flags -x c++ -E -dD ${depfile:+-MD -MF "$depfile" -MT "$target"} "$header" -o "$work.i" 2>/dev/null ||
  { rm -f "$work" "$work.i"; exec "$compiler" "$@"; }
compiler_path=$(command -v "$compiler")
key=$({
  ls -lL "$compiler_path"
  echo "$flags"
  cat "$work.i"
} | sed "s|$base|<source>|g" | sha256sum | cut -d' ' -f1)
entry=$store/$key.gch

# Copies, never hard links: targets with the same header share a store entry,
# and touching one shared inode made every other target's header newer than
# ninja had recorded, so the next build remade them all and recompiled every
# source that uses them. A fresh copy is newer than its inputs for ninja.
rm -f "$output"
if [ -f "$entry" ]; then
  cp "$entry" "$output"
  touch "$entry"  # recently used, for the store
  exit 0
fi

"$compiler" "$@"
cp "$output" "$work"
mv -f "$work" "$entry"
# Only the most recently used headers stay: each is some 200 MB.
# shellcheck disable=SC2012  # names are hex digests
ls -t "$store"/*.gch 2>/dev/null | tail -n "+$((keep + 1))" | while read -r old; do rm -f "$old"; done
# Leftovers of compiles killed outright.
find "$store" -maxdepth 1 -name '.tmp.*' -mmin +60 -delete 2>/dev/null || true
