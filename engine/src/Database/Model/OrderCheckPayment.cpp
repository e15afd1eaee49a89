// The payment side of the order check: what has been received, what is still open and how
// one payment divides into amount, tax, tip and discount shares.
#include <algorithm>
#include <stdexcept>

#include "Database/Model/OrderCheck.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Database/Util/TaxCalculator.h"
#include "Util/Log.h"
#include "Util/TLog.h"

namespace pelmo {
namespace {

constexpr std::string_view kTag = "OrderCheck";

// Each summed payment field goes through MonetaryCalculator::value before it is added.
double round(const MoneyOperand& x) {
  return MonetaryCalculator::value(x);
}

std::string text(double value) {
  try {
    return Decimal::fromDouble(value).toString();
  } catch (const std::exception&) {
    return std::to_string(value);
  }
}

// Sums one field, picked by member pointer, over the payment lines; no lines give 0, as the tests
// with no payment show.
template <class Field>
double roundedSum(const std::vector<entity::SalesAccountHistory>& lines, Field field) {
  MonetaryCalculator sum;
  for (const entity::SalesAccountHistory& line : lines) sum.add(round(line.*field));
  return sum.getValue();
}

// What is still open of `due` once `received` is paid, logged as getBalance logs it.
double balanceOf(double due, const std::vector<entity::SalesAccountHistory>& received) {
  const double balance =
      MonetaryCalculator(due)
          .subtract(roundedSum(received, &entity::SalesAccountHistory::totalAmount))
          .getValue();
  // calcAmtTaxTipToPay logs through here too; the logging test checks this exact text, two spaces
  // included.
  TLog::d(kTag, "getBalance :  " + text(balance));
  return balance;
}

// calcAmtTaxTipToPay reads these keys with operator[], which yields 0 for a key not here, so the
// names, casing included, must match.
OrderCheck::Amounts paidOf(const std::vector<entity::SalesAccountHistory>& lines) {
  using H = entity::SalesAccountHistory;
  return {
      {"paidamt", roundedSum(lines, &H::supplyValue)},
      {"paidstip", roundedSum(lines, &H::paymentTipTotalAmount)},
      {"paidtip", roundedSum(lines, &H::paymentTipAmount)},
      {"paidTax", roundedSum(lines, &H::taxAmount)},
      {"paidTipTax", roundedSum(lines, &H::paymentTipTaxAmount)},
      {"paidMenuDcAmt", roundedSum(lines, &H::menuDiscountAmount)},
      {"paidOrderDcAmt", roundedSum(lines, &H::orderDiscountAmount)},
  };
}

}  // namespace

// Which recorded lines count is the lookup's choice; in the tests cancelled payments and other
// approval types are left out. A failed read reaches the caller.
std::vector<entity::SalesAccountHistory> OrderCheck::paymentLines() {
  const entity::OrderHistory& header = *orderHistory;
  // An order not stored yet has no number and so nothing received: its balance is its due.
  if (!header.commonDate || !header.commonSerialNumber) return {};
  return lookups_->getOrderSalesAccountHistoryList(*header.commonDate, *header.commonSerialNumber);
}

// Each call reads the payment lines anew.
double OrderCheck::getTotalReceived() {
  return roundedSum(paymentLines(), &entity::SalesAccountHistory::totalAmount);
}

double OrderCheck::getTaxExemptReceived() {
  return roundedSum(paymentLines(), &entity::SalesAccountHistory::taxAmount2);
}

double OrderCheck::getBalance() {
  const double due = getTotalDue();
  return balanceOf(due, paymentLines());
}

// A total due of 0 is taken as 1, so x comes back times 100: 3 gives 300. The ratio is rounded
// half up in hundredths of a percent: 5000 of 11000 is 4545.45 basis points, rounded to 4545,
// giving 45.45.
double OrderCheck::_getPayRatio(double x) const {
  // A failure (x no number) reaches the caller like the rest of the split: a ratio of 0
  // would store a payment with no tip or discount share.
  double due = getTotalDue();
  if (due == 0) due = 1;
  const double basisPoints = MonetaryCalculator(x).multiply(10000).divide(due).getValue();
  const Decimal whole = Decimal::fromDouble(basisPoints).round(0, Decimal::kHalfUp);
  return whole.toDouble() / 100;
}

OrderCheck::Amounts OrderCheck::_getPaidAmount() {
  return paidOf(paymentLines());
}

// x is a tip with its tax: the tip is x / (1 + rate/100) and the tax the rest, so 550 at a rate of
// 10 gives 500 and 50.
OrderCheck::Amounts OrderCheck::_getTip(double x) {
  const double rate = TaxCalculator::getTaxRatio4(*lookups_);
  const double tip = MonetaryCalculator(x).divide(1.0 + rate / 100.0).getValue();
  return {{"tip", tip}, {"tipTax", MonetaryCalculator(x).subtract(tip).getValue()}};
}

// The tax part of a tax-included x at getTaxRatio0's rate; in the tests 11000 gives 1000.
double OrderCheck::_getTax(double x) {
  return TaxCalculator::includedSplit(x, TaxCalculator::getTaxRatio0(*lookups_)).second;
}

OrderCheck::Amounts OrderCheck::calcAmtTaxTipToPay(double a, double b) {
  const double whole = MonetaryCalculator(a).add(b).decimal().toDouble();
  const double ratio = _getPayRatio(whole);
  // One read of the payment lines serves both: nothing is written in between.
  const std::vector<entity::SalesAccountHistory> received = paymentLines();
  Amounts paid = paidOf(received);
  const double balance = balanceOf(getTotalDue(), received);
  Log::i(kTag, "[calcAmtTaxTipToPay] tax included: " + text(a) + " tax free: " + text(b));
  Log::i(kTag, "[calcAmtTaxTipToPay] ratio: " + text(ratio) + " total amount: " + text(whole) +
                   " balance: " + text(balance));

  // Everything is worked out into a fresh map and handed over whole: a failure reaches the
  // caller, so no half-filled split can be stored on a payment line.
  Amounts pay{{"Tamt", 0.0},      {"taxationAmt", 0.0}, {"exemptAmt", 0.0}, {"tax", 0.0},
              {"tip", 0.0},       {"tipTax", 0.0},      {"stip", 0.0},      {"amount", 0.0},
              {"menuDcAmt", 0.0}, {"orderDcAmt", 0.0},  {"dcAmt", 0.0}};
  const entity::OrderHistory& header = *orderHistory;
  // The tax is capped by what the header's tax still leaves open: with 1000 tax and 900 paid, a
  // 5500 payment takes 100, not 500.
  const double openTax = MonetaryCalculator(header.getTaxes()).subtract(paid["paidTax"]).getValue();
  pay["tax"] = std::min(_getTax(a), openTax);
  pay["Tamt"] = whole;
  pay["taxationAmt"] = a;
  pay["exemptAmt"] = b;
  // Only a payment exactly equal to the balance settles the order and takes every tip and discount
  // still open, header minus paid: a 1000 tip with 500 paid leaves 500, a 1001 order discount with
  // 501 paid leaves 500.
  if (balance == whole) {
    pay["tip"] =
        MonetaryCalculator(header.getPaymentTipAmount()).subtract(paid["paidtip"]).getValue();
    pay["tipTax"] =
        MonetaryCalculator(header.getPaymentTipTaxAmount()).subtract(paid["paidTipTax"]).getValue();
    pay["stip"] =
        MonetaryCalculator(header.getPaymentTipTotalAmount()).subtract(paid["paidstip"]).getValue();
    // This branch subtracts the tip without its tax: 6600 with tip 500 and tax 500 leaves 5600.
    pay["amount"] =
        MonetaryCalculator(a).add(b).subtract(pay["tip"]).subtract(pay["tax"]).getValue();
    pay["menuDcAmt"] =
        MonetaryCalculator(header.getMenuDcAmt()).subtract(paid["paidMenuDcAmt"]).getValue();
    pay["orderDcAmt"] =
        MonetaryCalculator(header.getOrderDcAmt()).subtract(paid["paidOrderDcAmt"]).getValue();
  } else {
    // Any other payment takes its ratio of the header's tip and of each discount: at 50 percent a
    // 1100 tip gives 550, split 500 and 50, and a 1001 order discount gives 501.
    const double share =
        MonetaryCalculator(header.getPaymentTipAmount()).multiply(ratio).divide(100).getValue();
    Amounts tip = _getTip(share);
    pay["tip"] = round(tip["tip"]);
    pay["tipTax"] = round(tip["tipTax"]);
    pay["stip"] = share;
    // Here the tip share with its tax comes off: 5500 - 550 - 500 tax leaves 4450.
    pay["amount"] = MonetaryCalculator(a).add(b).subtract(share).subtract(pay["tax"]).getValue();
    pay["menuDcAmt"] =
        MonetaryCalculator(header.getMenuDcAmt()).multiply(ratio).divide(100).getValue();
    pay["orderDcAmt"] =
        MonetaryCalculator(header.getOrderDcAmt()).multiply(ratio).divide(100).getValue();
  }
  // In either branch the discount total is the two discount shares.
  pay["dcAmt"] = MonetaryCalculator(pay["menuDcAmt"]).add(pay["orderDcAmt"]).getValue();

  TLog::d(kTag, "[calcAmtTaxTipToPay] amount (with tax): " + text(pay["Tamt"]) +
                    " amount (without tax): " + text(pay["amount"]) + " tax: " + text(pay["tax"]));
  TLog::d(kTag, "[calcAmtTaxTipToPay] tip (with tax): " + text(pay["stip"]) +
                    " tax (without tax): " + text(pay["tip"]) + " tip tax: " + text(pay["tipTax"]));
  TLog::d(kTag, "[calcAmtTaxTipToPay] menu discount: " + text(pay["menuDcAmt"]) +
                    " order discount: " + text(pay["orderDcAmt"]));
  return pay;
}

std::string OrderCheck::maskCreditCard(const std::optional<std::string>& number) {
  if (!number) return "";
  const std::string& raw = *number;
  // The trimmed text decides the length and is what a short number returns; a blank string returns
  // empty.
  const auto first = raw.find_first_not_of(" \t\r\n");
  const std::string trimmed = first == std::string::npos
                                  ? ""
                                  : raw.substr(first, raw.find_last_not_of(" \t\r\n") - first + 1);
  // Under 12 characters the number is returned unmasked: " 12345678901 " gives "12345678901".
  if (trimmed.size() < 12) return trimmed;
  // Keeps six characters, masks the next six and keeps the rest: 1234567890123456 gives
  // 123456******3456.
  return raw.substr(0, 6) + "******" + (raw.size() > 12 ? raw.substr(12) : "");
}

std::string OrderCheck::maskTelNo(const std::optional<std::string>& number) {
  if (!number) return "";
  const std::string& raw = *number;
  // Keeps up to three characters, adds four asterisks and keeps everything from the eighth
  // character on: 01012345678 gives 010****5678, 01 gives 01****.
  return raw.substr(0, std::min<std::size_t>(3, raw.size())) + "****" +
         (raw.size() > 7 ? raw.substr(7) : "");
}

}  // namespace pelmo
