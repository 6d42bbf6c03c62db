#!/bin/sh
# Compiler launcher: ccache for every compile but precompiled headers, which
# pch-cache.sh makes or takes from its own store. ccache served precompiled
# headers made before a header they include had changed (a new #undef went
# unseen), in direct and in preprocessor mode alike.
#
#   ccache-launcher.sh CCACHE COMPILER ARGS...
ccache=$1
shift
for arg; do
  case $arg in
    *.gch) exec sh "$(dirname "$0")/pch-cache.sh" "$@" ;;
  esac
done
exec "$ccache" "$@"
