#!/usr/bin/env bash
# Runs a Windows test program under wine, headless, in a prefix inside the build
# folder (created on first use). Usage: wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
exe="$1"
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "$exe")" && pwd)/wineprefix}"
export WINEDEBUG=-all
exec wine "$@"
