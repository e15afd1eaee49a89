#!/usr/bin/env bash
# Starts the simulator on a free port, runs the Windows test program against it, and
# waits for the simulator to end. Usage: run-exchange.sh TERMSIM EMULATOR PROGRAM.exe
set -euo pipefail
sim="$1" emulator="$2" program="$3"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$sim" --port 0 --port-file "$dir/port" --connections 1 --lifetime 240 >/dev/null &
sim_pid=$!
for _ in $(seq 100); do [ -s "$dir/port" ] && break; sleep 0.1; done
port=$(cat "$dir/port")
# The library's log folder is a Windows path; keep it inside the temporary folder.
export VSTSNDRCV_LOG_DIR="Z:${dir//\//\\}"
status=0
"$emulator" "$program" "$port" || status=$?
if [ "$status" -ne 0 ]; then kill "$sim_pid" 2>/dev/null || true; fi
wait "$sim_pid" || true
exit "$status"
