#!/usr/bin/env bash
# End to end: the demo run plays a scripted order offscreen (scripts/demo) against the real
# engine, back-office simulator, card-terminal simulator and a pty receipt printer, then
# checks what each peer and the database hold.
#
#   demo-order.sh SOURCE BUILD WORK vertical|horizontal paid|refused
#
# paid: the terminal got one approval request carrying the order's amount; the database
# holds one sale with its lines, one card payment, the take-out flag and (vertical) the phone
# number; the receipt printer printed the store name, the items, the total and the receipt
# number; the back office received the sale's upload.
# refused: the order ends in the failed payment view; no sale, nothing printed.
set -euo pipefail
source=$1 build=$2 work=$3 layout=$4 outcome=$5

args=(--build "$build" --work "$work" --fresh --offscreen --terminal-port 0
  --script "$source/scripts/orders/order-$layout.json")
[ "$layout" = horizontal ] && args+=(--horizontal)
if [ "$outcome" = refused ]; then
  args+=(--refuse-cards --script "$source/scripts/orders/order-$layout-refused.json")
fi
"$source/scripts/demo" "${args[@]}"

failures=0
check() { # description, then the test command
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
db=$work/data/databases/pandro-S0001.db
query() { sqlite3 -batch -noheader "$db" "$1"; }
requests=$work/run/termsim.requests
receipts=$work/receipts.txt

check "the terminal got one approval request" [ "$(grep -c . "$requests" 2>/dev/null)" = 1 ]
if [ "$outcome" = refused ]; then
  check "no sale was stored" [ "$(query 'SELECT count(*) FROM SL1_SLS_HIS')" = 0 ]
  check "nothing was printed" [ ! -s "$receipts" ]
  exit $((failures > 0))
fi

sales=$(query 'SELECT count(*) FROM SL1_SLS_HIS')
check "one sale" [ "$sales" = 1 ]
total=$(query 'SELECT CAST(TOT_AMT AS INTEGER) FROM SL1_SLS_HIS LIMIT 1')
lines=$(query 'SELECT count(*) FROM SL1_SLS_HIS_ITM')
check "the sale has its lines (items and options)" [ "${lines:-0}" -ge 2 ]
check "one card payment of the sale's total" [ "$(query "SELECT count(*) FROM SL1_SLS_ACC_HIS WHERE PAY_METHOD_CD = 'PM-CARD' AND CAST(TOT_AMT AS INTEGER) = $total")" = 1 ]
receipt=$(query "SELECT RECPT_NO FROM SL1_SLS_ACC_HIS WHERE PAY_METHOD_CD = 'PM-CARD' LIMIT 1")
check "the approval request carries the order's amount ($total)" grep -q "$total" "$requests"
user_info=$(query 'SELECT DAT_9 FROM SL1_SLS_HIS LIMIT 1')
check "the take-out flag reached the sale ($user_info)" grep -q '"isPacking":true' <<<"$user_info"
if [ "$layout" = vertical ]; then
  check "the phone number reached the sale" grep -q '"userPhoneNo":"01012345678"' <<<"$user_info"
fi

# The printer peer writes as lines arrive; give the last one a moment.
for _ in $(seq 50); do grep -q -- "---- cut ----" "$receipts" 2>/dev/null && break; sleep 0.1; done
check "the receipt shows the store" grep -q "Demo store" "$receipts"
check "the receipt shows the items" grep -q "비빔밥" "$receipts"
check "the receipt shows the receipt number ($receipt)" grep -q -- "$receipt" "$receipts"
if [ "$layout" = vertical ]; then
  check "the receipt shows the total" grep -q "$(printf "%'d" "$total" 2>/dev/null || echo "$total")" "$receipts"
fi
check "the back office received the sale" grep -q "UploadSales accepted" "$work/run/backoffice.calls"
exit $((failures > 0))
