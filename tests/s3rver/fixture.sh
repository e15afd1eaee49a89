#!/bin/sh
# The object-store test peer for CTest fixtures, in a folder of the build tree:
#   fixture.sh install <source folder> <peer folder>   s3rver pinned by the lock file
#   fixture.sh start <peer folder> <bucket>...        s3rver on a free loopback port,
#                                                      the port in <peer folder>/port
#   fixture.sh stop <peer folder>
set -eu
action=$1
case "$action" in
install)
  source=$2 peer=$3
  mkdir -p "$peer"
  cp "$source/package.json" "$source/package-lock.json" "$source/serve.js" "$peer/"
  # Installed already from the same lock: nothing to fetch (works offline).
  if [ -f "$peer/node_modules/.installed-lock" ] &&
     cmp -s "$peer/node_modules/.installed-lock" "$peer/package-lock.json"; then
    exit 0
  fi
  (cd "$peer" && npm ci --no-audit --no-fund --prefer-offline --loglevel=error)
  cp "$peer/package-lock.json" "$peer/node_modules/.installed-lock"
  ;;
start)
  peer=$2
  shift 2
  [ -f "$peer/pid" ] && kill "$(cat "$peer/pid")" 2>/dev/null || true
  rm -rf "$peer/data" "$peer/port" "$peer/pid"
  mkdir -p "$peer/data"
  node "$peer/serve.js" "$peer/data" "$peer/port" "$@" >"$peer/log" 2>&1 &
  echo $! >"$peer/pid"
  tries=0
  while [ ! -f "$peer/port" ]; do
    if ! kill -0 "$(cat "$peer/pid")" 2>/dev/null; then
      cat "$peer/log" >&2
      exit 1
    fi
    tries=$((tries + 1))
    [ "$tries" -gt 300 ] && { echo "s3rver did not start" >&2; exit 1; }
    sleep 0.1
  done
  ;;
stop)
  peer=$2
  if [ -f "$peer/pid" ]; then
    kill "$(cat "$peer/pid")" 2>/dev/null || true
    rm -f "$peer/pid"
  fi
  ;;
*)
  echo "usage: fixture.sh install|start|stop ..." >&2
  exit 2
  ;;
esac
