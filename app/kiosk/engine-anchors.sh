#!/bin/sh
# Writes a linker script that names every engine symbol the program's own code refers to, so
# that the engine core library holds exactly the engine code the program uses from its start.
#   engine-anchors.sh NM OUT ENGINE_ARCHIVE USER_ARCHIVE_OR_OBJECT...
set -eu
nm=$1 out=$2 engine=$3
shift 3
defined=$(mktemp) wanted=$(mktemp)
trap 'rm -f "$defined" "$wanted" "$out.new"' EXIT
"$nm" --defined-only --format=just-symbols "$engine" | grep -v ':$' | sort -u >"$defined"
"$nm" --undefined-only --format=just-symbols "$@" | grep -v ':$' | sort -u >"$wanted"
{
  echo "EXTERN("
  comm -12 "$defined" "$wanted" | sed 's/^/  /'
  echo ")"
} >"$out.new"
cmp -s "$out.new" "$out" 2>/dev/null || mv "$out.new" "$out"
