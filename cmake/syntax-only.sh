#!/bin/sh
# The compiler launcher of the standalone check (QvFastCompile.cmake): runs
# the compile command it is given as a syntax check only, which still
# writes the dependency file, and then touches the object file the command
# names, so that the build sees the source as done until it or a header it
# includes changes. The one compile that must write its output, the
# precompiled header, runs as given.
out=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
case "$out" in
  *.pch|*.gch) exec "$@" ;;
esac
"$@" -fsyntax-only || exit $?
[ -n "$out" ] && : > "$out"
