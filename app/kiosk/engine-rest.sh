#!/bin/sh
# Writes the linker response file of the engine module: every engine object that the engine
# core library (per its link map) does not already hold. A member name the map shares with
# two objects cannot be told apart: that stops the build.
#   engine-rest.sh CORE_LINK_MAP OUT ENGINE_OBJECT...
set -eu
map=$1 out=$2
shift 2
core=$(mktemp)
trap 'rm -f "$core" "$out.new"' EXIT
# "Archive member included ..." lines name the members as libpelmo_engine.a(Name.cpp.o).
sed -n 's/^[^ ]*libpelmo_engine\.a(\([^)]*\)).*/\1/p' "$map" | sort -u >"$core"
: >"$out.new"
for object in "$@"; do
  name=$(basename "$object")
  if grep -qxF "$name" "$core"; then
    if [ "$(printf '%s\n' "$@" | grep -c "/$name\$")" -ne 1 ]; then
      echo "engine-rest.sh: two engine objects are named $name; rename one" >&2
      exit 1
    fi
    continue
  fi
  echo "$object" >>"$out.new"
done
cmp -s "$out.new" "$out" 2>/dev/null || mv "$out.new" "$out"
