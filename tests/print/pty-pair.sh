#!/bin/sh
# A pseudo-terminal pair standing in for a printer cable, for the serial printing tests.
#
#   pty-pair.sh start DIR    DIR/port is the computer's end, DIR/printer the printer's
#   pty-pair.sh stop DIR
#
# socat waits for the printer end to be opened before it makes the computer's end, and ends
# when the printer end closes (so a printer that hangs up is seen as one). A new pair is
# made after each, so every job starts clean; DIR/socat.pid names the current one.
set -eu
dir=$2
case "$1" in
start)
  "$0" stop "$dir" 2>/dev/null || true
  mkdir -p "$dir"
  rm -f "$dir/stop" "$dir/socat.pid" "$dir"/used.*
  setsid sh -c '
    while [ ! -e "$1/stop" ]; do
      socat -t 0.05 pty,raw,echo=0,link="$1/printer",wait-slave \
                    pty,raw,echo=0,link="$1/port" &
      echo $! > "$1/socat.pid.new" && mv "$1/socat.pid.new" "$1/socat.pid"
      wait $! || sleep 0.05
    done' sh "$dir" </dev/null >/dev/null 2>&1 &
  echo $! > "$dir/loop.pid"
  i=0
  while [ ! -e "$dir/printer" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
  [ -e "$dir/printer" ]
  ;;
stop)
  touch "$dir/stop"
  if [ -f "$dir/loop.pid" ]; then kill "$(cat "$dir/loop.pid")" 2>/dev/null || true; fi
  if [ -f "$dir/socat.pid" ]; then kill "$(cat "$dir/socat.pid")" 2>/dev/null || true; fi
  rm -f "$dir/loop.pid"
  ;;
*)
  echo "usage: pty-pair.sh start|stop DIR" >&2
  exit 2
  ;;
esac
