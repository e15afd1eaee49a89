#!/usr/bin/env bash
# Runs a Windows test program under wine, headless, in a prefix inside the build
# folder (created on first use). Usage: wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
exe="$1"
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "$exe")" && pwd)/wineprefix}"
export WINEDEBUG=-all
# Wine makes its server's socket folder in TMPDIR and leaves it there: give it a folder of
# this run's own, removed once the server has stopped.
scratch=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
status=0
wine "$@" || status=$?
exit "$status"
