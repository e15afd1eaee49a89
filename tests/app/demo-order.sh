#!/usr/bin/env bash
# End to end: the demo run plays a scripted order offscreen (scripts/demo) against the real
# engine, back-office simulator, card-terminal simulator and a pty receipt printer, then
# checks what each peer and the database hold.
#
#   demo-order.sh SOURCE BUILD WORK vertical|horizontal paid|refused|refunded|english
#
# paid: the terminal got one approval request carrying the order's amount; the database
# holds one sale with its lines, one card payment, the take-out flag and (vertical) the phone
# number; the printer printed the store name and the receipt number, with the items and the
# total (vertical: a receipt) or the order number (horizontal: the ticket); the back office
# received the sale's upload.
# The paper of a paid order opens with the date and time of the payment and the order number
# in large type.
# english: the paid order with English chosen on the home screen first; every picture from
# the home screen to the completed popup shows English, Korean only in the names of the
# demo's menu, categories and options.
# refused: the order ends in the failed payment view; no sale, nothing printed.
# refunded: after the paid order, staff enter with the PIN, open the returns page and refund
# the sale: the terminal got the cancellation, the database holds the negated payment and the
# cancellation's receipt was printed.
set -euo pipefail
source=$1 build=$2 work=$3 layout=$4 outcome=$5

args=(--build "$build" --work "$work" --fresh --offscreen --terminal-port 0
  --script "$source/scripts/orders/order-$layout.json")
[ "$layout" = horizontal ] && args+=(--horizontal)
case "$outcome" in
refused) args+=(--refuse-cards --script "$source/scripts/orders/order-$layout-refused.json") ;;
refunded) args+=(--script "$source/scripts/orders/order-$layout-refund.json") ;;
english) args+=(--script "$source/scripts/orders/order-$layout-english.json") ;;
esac
# Under the usual umask, as a person starts it.
(umask 022 && exec "$source/scripts/demo" "${args[@]}")

failures=0
check() { # description, then the test command
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
owner_only=$(find "$work/data/deployment.json" "$work/run" -type f -perm /077 -print)
check "deployment.json and the run logs are owner-only${owner_only:+ (not: $owner_only)}" [ -z "$owner_only" ]
db=$work/data/databases/pandro-S0001.db
query() { sqlite3 -batch -noheader "$db" "$1"; }
requests=$work/run/termsim.requests
receipts=$work/receipts.txt

if [ "$outcome" = refunded ]; then
  check "the terminal got the approval, then one cancellation" \
    [ "$(grep -c . "$requests" 2>/dev/null)" = 2 ] && grep -q "2101" <(sed -n 2p "$requests")
  card="FROM SL1_SLS_ACC_HIS WHERE STAT_CD <> '99' AND PAY_METHOD_CD = 'PM-CARD'"
  paid=$(query "SELECT CAST(TOT_AMT AS INTEGER) $card AND TOT_AMT > 0 LIMIT 1")
  check "the database holds the card payment ($paid) and its negation" \
    [ "$(query "SELECT count(*) $card AND CAST(TOT_AMT AS INTEGER) = -${paid:-0}")" = 1 ]
  for _ in $(seq 50); do [ "$(grep -c -- "---- cut ----" "$receipts" 2>/dev/null)" -ge 2 ] && break; sleep 0.1; done
  check "the sale's and the cancellation's receipts were printed" [ "$(grep -c -- "---- cut ----" "$receipts")" = 2 ]
  exit $((failures > 0))
fi
check "the terminal got one approval request" [ "$(grep -c . "$requests" 2>/dev/null)" = 1 ]
if [ "$outcome" = refused ]; then
  check "no sale was stored" [ "$(query "SELECT count(*) FROM SL1_SLS_HIS WHERE STAT_CD <> '99'")" = 0 ]
  check "nothing was printed" [ ! -s "$receipts" ]
  exit $((failures > 0))
fi

# Rows marked deleted ("99") are the order's working copies, not sales.
sales=$(query "SELECT count(*) FROM SL1_SLS_HIS WHERE STAT_CD <> '99'")
check "one sale" [ "$sales" = 1 ]
total=$(query "SELECT CAST(TOT_AMT AS INTEGER) FROM SL1_SLS_HIS WHERE STAT_CD <> '99' LIMIT 1")
lines=$(query "SELECT count(*) FROM SL1_SLS_HIS_ITM WHERE STAT_CD <> '99'")
check "the sale has its lines (items and options)" [ "${lines:-0}" -ge 2 ]
payments="FROM SL1_SLS_ACC_HIS WHERE STAT_CD <> '99' AND PAY_METHOD_CD = 'PM-CARD'"
check "one card payment of the sale's total" [ "$(query "SELECT count(*) $payments AND CAST(TOT_AMT AS INTEGER) = $total")" = 1 ]
receipt=$(query "SELECT RECPT_NO $payments LIMIT 1")
check "the approval request carries the order's amount ($total)" grep -q "$total" "$requests"
user_info=$(query "SELECT DAT_9 FROM SL1_SLS_HIS WHERE STAT_CD <> '99' LIMIT 1")
check "the take-out flag reached the sale ($user_info)" grep -q '"isPacking":true' <<<"$user_info"
if [ "$layout" = vertical ]; then
  check "the phone number reached the sale" grep -q '"userPhoneNo":"01012345678"' <<<"$user_info"
fi

# The printer peer writes as lines arrive; give the last one a moment.
for _ in $(seq 50); do grep -q -- "---- cut ----" "$receipts" 2>/dev/null && break; sleep 0.1; done
check "the paper shows the store" grep -q "Demo store" "$receipts"
check "the paper shows the receipt number ($receipt)" grep -q -- "$receipt" "$receipts"
if [ "$layout" = vertical ]; then  # a receipt
  grouped=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$total")
  check "the receipt shows the items" grep -q "비빔밥" "$receipts"
  check "the receipt shows the total ($grouped)" grep -q "$grouped" "$receipts"
else  # the order-number ticket
  check "the ticket shows the order number" grep -q "주문 번호" "$receipts"
fi
# The top of the paper: the store, the payment's date and time, then the order number; the
# number in large type (ESC ! 0x38) in the printer's bytes.
top=$(grep -v '^[[:space:]]*$' "$receipts" | head -4)
check "the paper opens with the date and time of the payment" \
  grep -qE '^[[:space:]]*20[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}' <(sed -n 2p <<<"$top")
pager=$(sed -n 4p <<<"$top" | tr -d '[:space:]')
check "then the order number ($pager)" grep -qE "^[[:space:]]*주문 번호[[:space:]]*$" <(sed -n 3p <<<"$top")
check "the order number is a number" grep -qE '^[0-9]+$' <<<"$pager"
check "the order number is printed large" grep -qaF "$(printf '\x1b!\x38')$pager" <(tr -d ' ' <"$work/receipts.raw")
if [ "$outcome" = english ]; then
  # Korean words the demo's own data holds (its menu, categories and options).
  data=$(grep -oP '"[^"<]*"' "$source/tests/backoffice-sim/DemoCatalogue.cpp" | grep -oP '[\x{AC00}-\x{D7A3}]+' | sort -u)
  shots=$(ls "$work"/shots/*.txt 2>/dev/null | wc -l)
  check "the run saved its pictures' texts ($shots)" [ "$shots" -ge 8 ]
  korean=$(cat "$work"/shots/*.txt | grep -oP '[\x{AC00}-\x{D7A3}]+' | sort -u | grep -vxF "$data" || true)
  check "the pictures show English, Korean only in menu data${korean:+ (not: $(tr '\n' ' ' <<<"$korean"))}" [ -z "$korean" ]
  check "the home picture shows the English order types" grep -qx "To go" "$(ls "$work"/shots/*-home.txt | head -1)"
  check "the completed popup is in English" grep -q "The order is completed." "$(ls "$work"/shots/*-completed.txt | head -1)"
fi
check "the back office received the sale" grep -q "UploadSales accepted" "$work/run/backoffice.calls"
exit $((failures > 0))
