/*
 * Builds the JSON bind map that print templates draw their values from, for orders, receipts,
 * split-sale payment receipts and cashier-out reports. instance() returns one shared builder that
 * keeps its current source in members. A create method clears the other sources and runs
 * initCommonData, which empties bindData_ and writes the store header and subject terms; getMap or
 * getPaymentMap then adds that source's keys. getReceiptMap, setRewardQR and transformForOpenWay
 * add or rewrite keys on an already built map. Text comes from the receipt term map by number: a
 * missing term becomes null, except where requiredTerm throws.
 */
#include "device/serviceprint/PrintMapData.h"

#include <cstdio>
#include <sstream>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/BaseBL.h"
#include "Database/BusinessLogic/DataFields.h"
#include "Database/BusinessLogic/EmployeeBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/SaleBL.h"
#include "Database/BusinessLogic/TableBL.h"
#include "Database/Dao/SalesAccountHistoryDao.h"
#include "Database/Dao/SalesAccountHistoryDetailsDao.h"
#include "Database/Dao/SalesHistoryDao.h"
#include "Database/DatabaseSlots.h"
#include "Database/PosDatabase.h"
#include "Database/BusinessLogic/us/ResVan.h"
#include "Database/Model/TenderConstants.h"
#include "Database/Util/MonetaryCalculator.h"
#include "Database/Util/CultureManager.h"
#include "Util/BuildConfig.h"
#include "Util/Clock.h"
#include "Util/CommonUtil.h"
#include "Util/TLog.h"
#include "pelmo/PeerJson.h"

namespace pelmo::serviceprint {
namespace {

constexpr std::string_view kTag = "PrintMapData";

// Looks a term up by number. When the map lacks it, the result is null, so the template sees the
// key with no text.
Json termValue(std::int64_t number) {
  const auto& terms = BaseBL::receiptLang();
  auto found = terms.find(number);
  return found == terms.end() ? Json() : Json(found->second);
}

// An empty optional becomes JSON null rather than an empty string.
Json textValue(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json();
}

std::string money(double amount) {
  return CultureManager::instance().currencyFormat(amount);
}

// DataFields::at gives the item's n-th data field, or null when n names none. A missing item or
// field yields nullopt.
std::optional<std::string> dataField(const std::optional<entity::BasicDataItem>& item, int n) {
  if (!item) return std::nullopt;
  const std::optional<std::string>* field = DataFields::at(*item, n);
  return field ? *field : std::nullopt;
}

// Shortest decimal form that still shows a fraction: 10 -> "10.0", 12.5 -> "12.5".
std::string decimalWithFraction(double value) {
  std::ostringstream out;
  out.precision(15);
  out << value;
  std::string text = out.str();
  // Precision 15 keeps up to fifteen significant digits. A value printed in exponent form, such as
  // 1e+20, already counts as having a fraction mark and gets no ".0".
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

// The primary address counts as structured only when it parses to an object whose values are all
// strings or null. For Korean, the structured parts are zip code, primary and detail, joined by ",
// " with missing ones skipped. Otherwise the fixed "town, district, street, home/apartment/office"
// form keeps empty slots, so a lone town "A" gives "A, , , ". Plain text is joined with the detail
// address: primary first for Korean, detail first otherwise.
std::optional<std::string> storeAddress(OperationBL& operation) {
  const std::optional<std::string> primary = operation.getStorePrimaryAddress();
  if (!primary) return std::nullopt;
  const bool korean = operation.getLanguage() == "KOR";
  Json parsed = parsePeerJson(*primary);
  bool structured = parsed.is_object();
  if (structured)
    for (const auto& [key, value] : parsed.items())
      if (!value.is_string() && !value.is_null()) structured = false;
  // Skips absent parts but keeps empty strings, so an empty detail still adds a separator.
  auto join = [](const std::vector<std::optional<std::string>>& parts, const std::string& by) {
    std::string out;
    bool first = true;
    for (const auto& part : parts) {
      if (!part) continue;
      if (!first) out += by;
      out += *part;
      first = false;
    }
    return out;
  };
  if (structured) {
    auto get = [&](const char* key) -> std::optional<std::string> {
      auto found = parsed.find(key);
      if (found == parsed.end() || !found->is_string()) return std::nullopt;
      return found->get<std::string>();
    };
    if (korean) return join({get("zipCode"), get("primary"), get("detail")}, ", ");
    return get("town").value_or("") + ", " + get("district").value_or("") + ", " +
           get("street").value_or("") + ", " +
           join({get("home"), get("apartment"), get("office")}, "/");
  }
  const std::optional<std::string> detail = operation.getStoreDetailAddress();
  if (korean) return join({primary, detail}, ", ");
  return join({detail, primary}, ", ");
}

// Each subject key with the term number that initCommonData writes for it.
const std::pair<const char*, int> kSubjects[] = {
    {"APPROVAL_DATE_SUBJECT", 9196},      {"BUYER_NAME_SUBJECT", 9199},
    {"MENU_DISCOUNT_SUBJECT", 6461},      {"ORDER_TIME_SUBJECT", 1937},
    {"ORDER_DISCOUNT_SUBJECT", 5750},     {"TABLE_NAME_SUBJECT", 1030},
    {"ORDER_TOTAL_AMOUNT_SUBJECT", 1645}, {"EMPLOYEE_NAME_SUBJECT", 1837},
    {"TRANSACTION_AMOUNT_SUBJECT", 9361}, {"CHECK_NUMBER_SUBJECT", 1556},
    {"TAX_SUBJECT", 1360},                {"ORDER_AMOUNT_SUBJECT", 1867},
    {"TIP_SUBJECT", 1835},                {"TOTAL_DISCOUNT_SUBJECT", 1526},
    {"TIP_TAX_SUBJECT", 6256},            {"SUB_TOTAL_SUBJECT", 1595},
    {"TOTAL_AMOUNT_SUBJECT", 5340},       {"RECEIPT_NUMBER_SUBJECT", 6498},
    {"RECEIVED_AMOUNT_SUBJECT", 5274},    {"TIME_OF_SALE_SUBJECT", 9494},
    {"CHANGED_AMOUNT_SUBJECT", 5272},     {"ITEM_PRODUCT_NAME_SUBJECT", 1700},
    {"IDENTITY_NUMBER_SUBJECT", 5438},    {"ITEM_QTY_SUBJECT", 1344},
    {"INSTALLMENT_SUBJECT", 9158},        {"ITEM_AMOUNT_SUBJECT", 1148},
    {"CARD_COMPANY_NAME_SUBJECT", 5439},  {"PAGER_NUMBER_SUBJECT", 9450},
    {"APPROVAL_NUMBER_SUBJECT", 6518},    {"VAN_MESSAGE_SUBJECT", 9198},
};

}  // namespace

// The function-local static is built on first use and shared by every caller, so a map's state
// lasts until the next create call.
PrintMapData& PrintMapData::instance() {
  static PrintMapData builder;
  return builder;
}

// Replaces bindData_, so no key of the previous print survives, and resets the flags, the subtitle
// and the optional sale. payment_, the order members and the sale lines are left to the callers,
// which set or clear them around this call.
void PrintMapData::initCommonData() {
  OperationBL& operation = OperationBL::instance();
  BasBL& bas = BasBL::instance();
  bindData_ = Json::object();
  const std::optional<entity::Store> store = bas.getStore();
  const std::optional<entity::StoreTerminal> terminal =
      bas.getStoreTerminalById(operation.getStoreTerminalId());
  Json& m = bindData_;
  m["LOGO"] = "logo";
  m["STORE_NAME_SUBJECT"] = termValue(9195);
  m["STORE_NAME"] = store ? textValue(store->storeName) : Json();
  m["OWNER_NAME_SUBJECT"] = termValue(1369);
  m["OWNER_NAME"] = textValue(operation.getStoreCeoName());
  m["BRN_NUMBER_SUBJECT"] = termValue(9194);
  m["BRN_NUMBER"] = store ? textValue(store->businessRegistrationNumber) : Json();
  m["TID_NUMBER_SUBJECT"] = termValue(9369);
  // The TID comes from the properties of the current payment's method. createReceiptData sets
  // payment_ before calling here, so the lookup uses the new payment.
  if (payment_ && payment_->paymentMethodCode) {
    const auto properties = bas.getPaymentProperties(*payment_->paymentMethodCode);
    auto tid = properties.find("TID");
    if (tid != properties.end() && tid->second) m["TID_NUMBER"] = *tid->second;
  }
  m["ADDRESS_SUBJECT"] = termValue(1263);
  m["ADDRESS"] = textValue(storeAddress(operation));
  m["TEL_NO"] = store ? textValue(store->telNumber) : Json();
  m["STORE_TERMINAL_NAME_SUBJECT"] = "POS";
  m["STORE_TERMINAL_NAME"] = terminal ? textValue(terminal->storeTerminalName) : Json();
  m["CURRENCY"] = operation.getCurrencyCode();
  m["IS_TAXFREE_STORE"] = operation.getIsTaxFree() ? "true" : "false";
  // TAX_PERCENT is data field 2 of item CF101. A missing field reads as "0" and prints as "0.0".
  if (auto tax = bas.getBasicDataItemById("CF101"))
    m["TAX_PERCENT"] = decimalWithFraction(
        CommonUtil::stringToDouble(dataField(tax, 2).value_or("0")));
  const std::pair<const char*, std::string> messages[] = {
      {"RECEIPT_TOP_MSG", operation.receipt_top_message()},
      {"RECEIPT_LOWER_MESSAGE", operation.receipt_lower_message()},
      {"BILL_TOP_MESSAGE", operation.bill_top_message()},
      {"BILL_LOWER_MESSAGE", operation.bill_lower_message()}};
  // An empty message leaves its key absent rather than present and empty.
  for (const auto& [key, text] : messages)
    if (!text.empty()) m[key] = text;
  for (const auto& [key, number] : kSubjects) m[key] = termValue(number);
  // Received and change amounts start each map at 0, and addReceiptKeys prints them as money.
  isRefund_ = false;
  isCopy_ = false;
  receivedAmount_ = 0;
  changeAmount_ = 0;
  receiptSubTitle_.reset();
  sale_.reset();
}

// Prepares an order print with the given refund flag, no payment and no sale lines, so getMap
// takes the order branch.
void PrintMapData::createBindOrderData(const OrderCheck& check,
                                       const std::vector<entity::OrderHistoryItem>& lines,
                                       bool isRefund) {
  TLog::d(kTag, "createBindOrderData");
  initCommonData();
  isRefund_ = isRefund;
  payment_.reset();
  saleLines_.clear();
  orderCheck_ = check.clone();
  // make_shared copies the check's order history, and the clone is pointed at that copy, so
  // orderHistory_ and orderCheck_ share one history.
  orderHistory_ = std::make_shared<entity::OrderHistory>(*check.orderHistory);
  orderCheck_->orderHistory = orderHistory_;
  orderLines_ = lines;
}

// On each call, stamps ORDER_TIME and PAYMENT_TIME from the clock in two culture formats. It then
// adds receipt keys when a payment is set, otherwise order keys when an order history is set. A
// cashier-out map has neither and gets only the times and IS_COPY. A second call reruns these
// steps on the same map, so keys added in between, such as setRewardQR's, remain unless
// overwritten.
Json& PrintMapData::getMap() {
  TLog::d(kTag, "getMap");
  const CultureManager& culture = CultureManager::instance();
  const LocalDateTime now = Clock::current().now();
  bindData_["ORDER_TIME"] = culture.datetimeToLocaleFormatString(now, 1);
  bindData_["PAYMENT_TIME"] = culture.datetimeToLocaleFormatString(now, 2);
  if (payment_) {
    addReceiptKeys();
  } else if (orderHistory_) {
    addOrderKeys();
  }
  bindData_["IS_COPY"] = isCopy_;
  return bindData_;
}

// payment_ and the sale lines are set before initCommonData, so its TID lookup sees this payment.
// The order members are cleared so getMap takes the receipt branch. With an empty payment, getMap
// adds only the common keys.
void PrintMapData::createReceiptData(std::optional<entity::SalesAccountHistory> payment,
                                     std::vector<entity::SalesHistoryItem> lines) {
  TLog::d(kTag, "createReceiptData");
  payment_ = std::move(payment);
  saleLines_ = std::move(lines);
  orderCheck_.reset();
  orderHistory_.reset();
  orderLines_.clear();
  initCommonData();
}

// Builds with no sale lines and then keeps the order lines; initCommonData does not touch them.
void PrintMapData::createReceiptData(std::optional<entity::SalesAccountHistory> payment,
                                     std::vector<entity::OrderHistoryItem> orderLines) {
  createReceiptData(std::move(payment), std::vector<entity::SalesHistoryItem>());
  orderLines_ = std::move(orderLines);
}

namespace {

// Pads to six digits with leading zeros: "42" gives "000042", while "1234567" stays as it is.
std::string batchId(const std::string& id) {
  return id.size() < 6 ? std::string(6 - id.size(), '0') + id : id;
}

// "yyyyMMddHHmmss[SSS]" as "yyyy/MM/dd HH:mm:ss"; empty for none or empty.
std::string dateForm(const std::optional<std::string>& text) {
  // Text shorter than 14 characters is returned unchanged, and characters past the seconds are
  // dropped.
  if (!text || text->empty()) return "";
  const std::string& t = *text;
  if (t.size() < 14) return t;
  return t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2) + " " + t.substr(8, 2) +
         ":" + t.substr(10, 2) + ":" + t.substr(12, 2);
}

}  // namespace

namespace {

// The identity shown on a receipt: the voluntarily-issued text, a typed-in number with its
// middle hidden as a telephone number, or a card number masked.
Json identityNumber(const entity::SalesAccountHistory& p) {
  // "VI" with no term 9359 yields an empty string. Any other type code, including an empty one, is
  // masked as a card number.
  if (p.cashReceiptIdentifyTypeCode == "VI") return termValue(9359).is_null() ? Json("") : termValue(9359);
  if (p.cashReceiptIdentifyTypeCode == "CRI") return OrderCheck::maskTelNo(p.cashReceiptIdentifyNumber);
  return OrderCheck::maskCreditCard(p.cashReceiptIdentifyNumber);
}

// The amount the card processor authorised: its own figure, else the total plus its fee.
double authorizedAmount(const std::map<std::string, std::string>& pairs, double total) {
  // Example: a total of 2000 and transactionFee "150" give 2150, summed through
  // MonetaryCalculator. An authorizedAmount pair wins even when a fee is also present.
  auto authorized = pairs.find("authorizedAmount");
  if (authorized != pairs.end()) return CommonUtil::stringToDouble(authorized->second);
  auto fee = pairs.find("transactionFee");
  if (fee == pairs.end()) return total;
  return MonetaryCalculator().add(total).add(fee->second).decimal().toDouble();
}

}  // namespace

// Adds the keys of a card reply to the map left by createReceiptData and returns a copy; the
// builder's map keeps them too. appType "2" marks a cancellation and negates every amount, so
// amount 1000 and tax 100 print as the money form of -1100. No times are written.
Json PrintMapData::getReceiptMap(const std::string& receiptNo, const ResVan& r) {
  Json& m = bindData_;
  const bool cancel = r.appType == "2";
  const double sign = cancel ? -1 : 1;
  if (cancel) m["IS_CANCEL"] = "true";
  m["ORDER_TOTAL_AMOUNT"] = money(sign * (r.amount + r.tax + r.gratuity + r.gratuityTax));
  m["TRANSACTION_FEE"] = money(sign * CommonUtil::stringToDouble(r.transactionFee.value_or("0")));
  m["AUTHORIZED_AMOUNT"] =
      money(sign * CommonUtil::stringToDouble(r.authorizedAmount.value_or("0")));
  if (r.paymentMethodCode) {
    const auto properties = BasBL::instance().getPaymentProperties(*r.paymentMethodCode);
    auto tid = properties.find("TID");
    if (tid != properties.end() && tid->second) m["TID_NUMBER"] = *tid->second;
  }
  // BATCH_ID is set only when the reply has a batch, padded to six digits.
  if (r.batchId) m["BATCH_ID"] = batchId(*r.batchId);
  if (r.appNo && !r.appNo->empty()) m["APPROVAL_NUMBER"] = *r.appNo;
  m["START"] = "Receipt";
  m["RECEIPT_SUB_TITLE"] = termValue(9325);
  m["PAYMENT_TYPE"] = "PAYMENT_TYPE_CARD";
  m["IS_FAILED"] = "true";
  m["FOOTER"] = dataField(BasBL::instance().getBasicDataItemById("CF121"), 20).value_or("");
  m["RECEIPT_NUMBER"] = receiptNo;
  m["CARD_COMPANY_NAME"] = textValue(r.ctName);
  m["AID"] = textValue(r.aid);
  m["CARD_NAME"] = textValue(r.cardName);
  m["IDENTITY_NUMBER"] = payment_ ? identityNumber(*payment_) : Json(OrderCheck::maskCreditCard(r.cardNo));
  m["STAN"] = textValue(r.stan);
  m["RRN"] = textValue(r.rrn);
  m["SECURE_REF"] = textValue(r.secureReference);
  m["TIME_OF_SALE"] = dateForm(r.appDatePriPtn);
  BasBL& bas = BasBL::instance();
  // Reply code "00" prints the user text stored under "failure", defaulting to "Failure". Without
  // a code, the processor's print message is used. Any other code looks up the user text for
  // "iso_res_code_" plus the code, with the print message as second argument; an empty result
  // leaves null.
  if (r.resCode == "00") {
    m["VAN_MESSAGE"] = bas.getUserInputString(std::string("failure"), std::string("Failure")).value_or("Failure");
  } else if (!r.resCode) {
    m["VAN_MESSAGE"] = textValue(r.vanPrintMsg);
  } else {
    m["VAN_MESSAGE"] = textValue(bas.getUserInputString("iso_res_code_" + *r.resCode, r.vanPrintMsg));
  }
  // Four numeric currency codes with their letter codes. Any other code, text with extra
  // characters such as "398x", or text that stoll rejects keeps the terminal's currency.
  static const std::map<long long, const char*> currencies = {
      {840, "USD"}, {410, "KRW"}, {398, "KZT"}, {643, "RUB"}};
  std::string currency = OperationBL::instance().getCurrency();
  if (r.currencyCode) {
    try {
      std::size_t used = 0;
      const long long code = std::stoll(*r.currencyCode, &used);
      auto found = currencies.find(code);
      if (used == r.currencyCode->size() && found != currencies.end()) currency = found->second;
    } catch (const std::exception&) {
      // Not a number: the terminal's currency.
    }
  }
  m["CURRENCY"] = currency;
  m["PAY_METHOD_CD"] = textValue(r.paymentMethodCode);
  m["TOKEN_ID"] = textValue(r.tokenId);
  m["TOKEN_AMT"] = textValue(r.tokenAmount);
  m["EXCHANGE_DATE_INDEX"] = textValue(r.exchangeDateIndex);
  m["EXCHANGE_RATE"] = textValue(r.exchangeRate);
  return m;
}

// Adds reward keys from the payment's sale. IS_CANCEL is read from the map, so getMap must run
// first; a cancelled payment or no payment adds nothing. data8 must parse to a non-empty object,
// and a missing or empty data8 reads as "{}". Example: rewardId "RW", tokenId "TK" and tokenAmount
// 12.5 give QR_CODE "reward:RW:TK:12.5", numbers written as their JSON text and missing parts as
// empty.
void PrintMapData::setRewardQR() {
  auto cancel = bindData_.find("IS_CANCEL");
  if ((cancel != bindData_.end() && !cancel->is_null()) || !payment_) return;
  std::optional<entity::SalesHistory> sale;
  if (payment_->commonDate && payment_->saleSerialNumber)
    sale = posDatabaseSlot.get().salesHistoryDao().findByKey(*payment_->commonDate,
                                                             *payment_->saleSerialNumber);
  std::string text = sale && sale->data8 && !sale->data8->empty() ? *sale->data8 : "{}";
  // A plain identity number or any other text is no reward: nothing to add.
  Json reward = parsePeerJson(text);
  if (!reward.is_object() || reward.empty()) return;
  auto part = [&](const char* key) -> Json {
    auto found = reward.find(key);
    return found == reward.end() ? Json() : *found;
  };
  auto plain = [](const Json& value) -> std::string {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
  };
  bindData_["QR_CODE"] = "reward:" + plain(part("rewardId")) + ":" + plain(part("tokenId")) +
                         ":" + plain(part("tokenAmount"));
  // The remaining parts are copied as JSON values. A missing part is written as null, so its key
  // is present but null.
  bindData_["TOKEN_ID"] = part("tokenId");
  bindData_["TOKEN_AMT"] = part("tokenAmount");
  bindData_["REWARD_AMT"] = part("exchangeAmount");
  bindData_["EXCHANGE_RATE"] = part("exchangeRate");
  bindData_["EXCHANGE_DATE_INDEX"] = part("exchangeDateIndex");
}

// Rewrites VAN_MESSAGE to the user text for the resCode pair of the message, or "(code)" when
// there is none: "resCode=05;rrn=1" with no text gives "(05)". A message that is missing, not a
// string, or has no resCode becomes "". A present, non-null VAN_PRINT_MESSAGE is blanked, and a
// missing one is not added.
void PrintMapData::transformForOpenWay(Json& map) {
  auto message = map.find("VAN_MESSAGE");
  std::optional<std::string> text;
  if (message != map.end() && message->is_string()) text = message->get<std::string>();
  const std::optional<std::string> code = ResVan::parseVanResMsg(text, "resCode");
  if (!code) {
    map["VAN_MESSAGE"] = "";
  } else {
    map["VAN_MESSAGE"] = BasBL::instance()
                             .getUserInputString("iso_res_code_" + *code, "(" + *code + ")")
                             .value_or("(" + *code + ")");
  }
  auto print = map.find("VAN_PRINT_MESSAGE");
  if (print != map.end() && !print->is_null()) *print = "";
}

namespace {

// Lookup handed to TenderConstants for titles and purchase names; it returns nullopt for a missing
// term.
std::optional<std::string> receiptTerms(int number) {
  const auto& terms = BaseBL::receiptLang();
  auto found = terms.find(number);
  return found == terms.end() ? std::optional<std::string>() : found->second;
}

// For terms a print cannot go without: a missing one throws runtime_error, which ends building the
// map.
std::string requiredTerm(std::int64_t number) {
  const auto& terms = BaseBL::receiptLang();
  auto found = terms.find(number);
  if (found == terms.end())
    throw std::runtime_error("receipt term " + std::to_string(number) + " is missing");
  return found->second;
}

// The card receipt's title class 1..4 from the terminal's transaction type and code.
int transactionClass(const std::string& paymentType, const std::string& tr,
                     const std::string& code) {
  // Each of three terminal payment types has its own pairs of transaction type and code. Any other
  // type or pair gives 0, and addReceiptKeys then prints no card title.
  auto in = [](const std::string& value, std::initializer_list<const char*> set) {
    for (const char* one : set)
      if (value == one) return true;
    return false;
  };
  if (paymentType == "KOVAN(MP506)") {
    if (tr.empty() && in(code, {"S0", "E5"})) return 1;
    if (tr.empty() && in(code, {"S1", "E6"})) return 2;
    if (tr == "F" && in(code, {"S0", "E7", "10"})) return 3;
    if (tr == "F" && in(code, {"S1", "E8", "11"})) return 4;
  } else if (paymentType == "KICC(SAMIL)") {
    if (tr == "C" && code == "I1") return 1;
    if (tr == "C" && code == "I4") return 2;
    if (tr == "M" && code == "I1") return 3;
    if (tr == "M" && code == "I4") return 4;
  } else if (paymentType == "KCP(MP506)") {
    if (tr == "30" && code == "0100") return 1;
    if (tr == "30" && code == "0420") return 2;
    if (in(tr, {"60", "20"}) && code == "0100") return 3;
    if (in(tr, {"60", "20"}) && code == "0420") return 4;
  }
  return 0;
}

}  // namespace

// Adds a stored payment's keys. The detail row, found by the payment id, supplies the processor
// reply and the employee, pager and memo fields; without it those keys stay absent. Order keys
// such as CHECK_NUMBER and TABLE_NAME are set to null, so a receipt template sees them empty.
void PrintMapData::addReceiptKeys() {
  Json& m = bindData_;
  const entity::SalesAccountHistory& p = *payment_;
  const std::optional<entity::SalesAccountHistoryDetails> detail =
      p.id ? posDatabaseSlot.get().salesAccountHistoryDetailsDao().findById(*p.id) : std::nullopt;
  auto rounded = [](const std::optional<double>& value) {
    return MonetaryCalculator::value(value.value_or(0));
  };
  // For a card section, the title is term 9318 plus the class, one of the next four terms,
  // followed by a newline. Class 0, or a detail without transaction type and code, leaves the
  // title empty. Other sections take their title from TenderConstants.
  const bool card = TenderConstants_Section::getSection(p.paymentSectionCode.value_or("")).isCard();
  if (card) {
    int cls = 0;
    if (detail && detail->data6 && detail->data7) {
      const std::string type =
          BasBL::instance().getPaymentType(p.paymentMethodCode.value_or("")).value_or("");
      cls = transactionClass(type, *detail->data6, *detail->data7);
      TLog::d(kTag, "TR_TYPE = " + *detail->data6 + " , TR_CODE = " + *detail->data7);
    }
    m["RECEIPT_TITLE"] = cls == 0 ? std::string() : requiredTerm(9318 + cls) + "\n";
  } else {
    m["RECEIPT_TITLE"] = TenderConstants::getReceiptTitle(p, receiptTerms);
  }
  m["RECEIPT_SUB_TITLE"] = textValue(receiptSubTitle_);
  m["PAYMENT_SECTION_CODE"] = textValue(p.paymentSectionCode);
  m["IDENTITY_NUMBER"] = identityNumber(p);
  m["APPROVAL_NUMBER"] = textValue(p.paymentApprovalNumber);
  m["APPROVAL_DATE"] = textValue(p.approvalDate);
  m["APPROVAL_DATE_PRI_PTN"] = textValue(p.approvalDatePrimaryPattern);
  if (p.approvalDatePrimaryPattern) m["TIME_OF_SALE"] = dateForm(p.approvalDatePrimaryPattern);
  m["TOTAL_AMOUNT"] = money(rounded(p.totalAmount));
  m["RECEIPT_NUMBER"] = textValue(p.receiptNumber);
  m["TRANSACTION_AMOUNT"] = money(rounded(p.supplyValue));
  m["TAX"] = money(rounded(p.taxAmount));
  // Tip and tip tax appear only when the rounded tip is not zero.
  if (rounded(p.paymentTipAmount) != 0) {
    m["TIP"] = money(rounded(p.paymentTipAmount));
    m["TIP_TAX"] = money(rounded(p.paymentTipTaxAmount));
  }
  if (detail) {
    const entity::SalesAccountHistoryDetails& d = *detail;
    m["VAN_MESSAGE"] = textValue(d.data1);
    m["VAN_PRINT_MESSAGE"] = textValue(d.data2);
    m["TRANSACTION_TYPE"] = textValue(d.data6);
    m["TRANSACTION_CODE"] = textValue(d.data7);
    m["EMP_NUMBER"] = textValue(d.data11);
    // EMP_NAME joins data13, data12 and the 9462 term with spaces, so missing parts still leave
    // their spaces.
    const Json title = termValue(9462);
    m["EMP_NAME"] = d.data13.value_or("") + " " + d.data12.value_or("") + " " +
                    (title.is_string() ? title.get<std::string>() : std::string());
    // For the sections this check accepts, data12, data13, data15 and data16 also fill the token
    // and exchange keys.
    if (TenderConstants::isBrimsoPay(p.paymentSectionCode.value_or(""))) {
      m["TOKEN_ID"] = textValue(d.data12);
      m["TOKEN_AMT"] = textValue(d.data13);
      m["EXCHANGE_DATE_INDEX"] = textValue(d.data15);
      m["EXCHANGE_RATE"] = textValue(d.data16);
    }
    // A stored pager number prints as stored, with no padding here. An empty memo adds no
    // ORDER_MEMO.
    if (d.data18) m["PAGER_NUMBER"] = *d.data18;
    if (d.data19 && !d.data19->empty()) m["ORDER_MEMO"] = *d.data19;
  }
  // No month gives null. More than one month prints the count followed by term 9327, and 0 or 1
  // prints term 9326.
  if (!p.installmentMonth) {
    m["INSTALLMENT"] = nullptr;
  } else if (*p.installmentMonth > 1) {
    m["INSTALLMENT"] = std::to_string(*p.installmentMonth) + requiredTerm(9327);
  } else {
    m["INSTALLMENT"] = termValue(9326);
  }
  m["CARD_NAME"] = textValue(p.cardName);
  m["CARD_COMPANY_NAME"] = textValue(p.cardCompanyName);
  m["BUYER_NAME"] =
      p.cardPurchaseCompanyName
          ? textValue(TenderConstants::getPurchaseName(*p.cardPurchaseCompanyName, receiptTerms))
          : Json();
  m["COMPANY_NO"] = textValue(p.cardCompanyAffiliateNumber);
  // Option "03" breaks the total into discounts. A total of 2000 with discounts of 100 on the menu
  // and 50 on the order gives ORDER_AMOUNT 2150, MENU_DISCOUNT -100, ORDER_DISCOUNT -50 and
  // TOTAL_DISCOUNT -150.
  if (p.paymentOption == "03") {
    const double menu = rounded(p.menuDiscountAmount);
    const double order = rounded(p.orderDiscountAmount);
    m["ORDER_AMOUNT"] = money(rounded(p.totalAmount) + menu + order);
    m["MENU_DISCOUNT"] = money(-menu);
    m["ORDER_DISCOUNT"] = money(-order);
    m["TOTAL_DISCOUNT"] = money(-(menu + order));
  }
  m["ORDER_TOTAL_AMOUNT"] = money(rounded(p.totalAmount));
  m["CHECK_NUMBER"] = nullptr;
  m["RECEIVED_AMOUNT"] = money(receivedAmount_);
  m["CHANGED_AMOUNT"] = money(changeAmount_);
  std::optional<entity::SalesHistory> sale;
  if (p.commonDate && p.saleSerialNumber)
    sale = posDatabaseSlot.get().salesHistoryDao().findByKey(*p.commonDate, *p.saleSerialNumber);
  Json items = Json::array();
  // A sale in business section "BS106" lists no items, and a missing sale lists all sale lines.
  if (!(sale && sale->businessSectionCode == "BS106"))
    for (const auto& line : saleLines_) items.push_back(textValue(line.itemId));
  m["ITEM_LIST"] = std::move(items);
  m["FOOTER"] = textValue(dataField(BasBL::instance().getBasicDataItemById("CF121"), 20));
  m["SUB_TOTAL"] = money(p.supplyValue.value_or(0));
  m["TABLE_NAME"] = nullptr;
  m["EMPLOYEE_NAME"] = nullptr;
  m["MEMO"] = nullptr;
  if (TenderConstants::isCanceled(p.approvalTypeCode.value_or(""))) m["IS_CANCEL"] = "true";

  // The processor's reply pairs, under their own keys, and the ones receipts print.
  const std::map<std::string, std::string> pairs =
      detail ? ResVan::parseVanResMsgToMap(detail->data1) : std::map<std::string, std::string>{};
  // Every reply pair is first copied under its own name, so a pair named like a key set above
  // replaces that key. The named keys below then add padded or renamed copies.
  for (const auto& [key, value] : pairs) m[key] = value;
  auto put = [&](const char* key, const char* pair, bool padded = false) {
    auto found = pairs.find(pair);
    if (found == pairs.end()) return;
    m[key] = padded ? batchId(found->second) : found->second;
  };
  put("AID", "aid");
  put("BATCH_ID", "batchId", true);
  put("RRN", "rrn");
  put("STAN", "stan");
  put("SECURE_REF", "secureReference");
  // Built from the rounded payment total: an authorizedAmount pair wins, otherwise a fee is added
  // to the total.
  m["AUTHORIZED_AMOUNT"] = money(authorizedAmount(pairs, rounded(p.totalAmount)));
  auto fee = pairs.find("transactionFee");
  // A missing fee prints as zero money.
  m["TRANSACTION_FEE"] = money(fee == pairs.end() ? 0 : CommonUtil::stringToDouble(fee->second));

  m["ORDER_NO"] = detail ? textValue(detail->data14) : Json();
  m["PAY_METHOD_CD"] = textValue(p.paymentMethodCode);
  m["IS_STORE_CARD_RECEIPT"] = "false";
  m["IS_COMPANY_CARD_RECEIPT"] = "false";
  m["IS_CUSTOMER_CARD_RECEIPT"] = "false";
  // data9 is read only under the brand flag. Text that is not JSON throws invalid_argument, so no
  // map is returned. IS_PACKING is set only when isPacking is exactly JSON true.
  if (BuildConfig::IS_ZUVRA && sale && sale->data9 && !sale->data9->empty()) {
    const Json order = parsePeerJson(*sale->data9);
    if (order.is_discarded()) throw std::invalid_argument("The order data is not JSON");  // no receipt
    auto packing = order.is_object() ? order.find("isPacking") : order.end();
    if (packing != order.end() && *packing == true) m["IS_PACKING"] = "1";
  }
}

// sale_ and the lines are set after initCommonData, which resets sale_; set before it, the sale
// would be lost. payment_ is left for getPaymentMap to choose.
void PrintMapData::createPaymentReceiptData(entity::SalesHistory sale,
                                            std::vector<entity::SalesHistoryItem> lines) {
  TLog::d(kTag, "createPaymentReceiptData");
  orderCheck_.reset();
  orderHistory_.reset();
  orderLines_.clear();
  initCommonData();
  sale_ = std::move(sale);
  saleLines_ = std::move(lines);
}

// Builds a sale's payment receipt. Without a sale it returns an empty object, and a sale without
// payment lines throws. The last payment line becomes payment_ for the header keys. Each payment
// listed by SaleBL adds a row with its method name, amount and receipt number.
Json PrintMapData::getPaymentMap() {
  TLog::d(kTag, "getPaymentMap");
  if (!sale_) return Json::object();
  const CultureManager& culture = CultureManager::instance();
  const LocalDateTime now = Clock::current().now();
  bindData_["ORDER_TIME"] = culture.datetimeToLocaleFormatString(now, 1);
  bindData_["PAYMENT_TIME"] = culture.datetimeToLocaleFormatString(now, 2);
  const std::string date = sale_->commonDate.value_or("");
  const std::int64_t serial = sale_->saleSerialNumber.value_or(0);
  std::vector<entity::SalesAccountHistory> payments =
      posDatabaseSlot.get().salesAccountHistoryDao().findAllBySale(date, serial);
  if (payments.empty())
    throw std::runtime_error("The sale " + date + "/" + std::to_string(serial) +
                             " has no payment lines");
  // The last listed payment supplies the approval dates and the cancel mark.
  payment_ = payments.back();
  addPaymentReceiptKeys();
  bindData_["IS_COPY"] = isCopy_;
  Json rows = Json::array();
  BasBL& bas = BasBL::instance();
  for (const entity::SalesAccountHistory& line :
       SaleBL::instance().getSaleAccountHistoryList(date, serial)) {
    const std::string method = line.paymentMethodCode.value_or("");
    std::optional<std::string> name;
    // The name comes from the store terminal's payment row, else from the payment type, else it
    // prints empty.
    if (auto row = bas.getStoreTerminalPayment(method)) name = row->storeTerminalBasicDataItemName;
    if (!name) name = bas.getPaymentType(method);
    rows.push_back(Json{{"PAYMENT_TYPE_NAME", name.value_or("")},
                        {"PAYMENT_PRICE", money(MonetaryCalculator::value(line.totalAmount.value_or(0)))},
                        {"RECEIPT_NUMBER", line.receiptNumber.value_or("")}});
  }
  bindData_["PAYMENT_PRICE"] = money(MonetaryCalculator::value(sale_->totalAmount.value_or(0)));
  bindData_["SALE_NUMBER"] = textValue(sale_->id);
  bindData_["PAYMENT_ITEM_LIST"] = std::move(rows);
  bindData_["IS_COPY"] = isCopy_;
  return bindData_;
}

// Takes its amounts from the whole sale, not the single payment, so TOTAL_AMOUNT is the sale
// total. The title is the required term 9319. Instalment and order keys become null, and the card
// copy flags become "false".
void PrintMapData::addPaymentReceiptKeys() {
  Json& m = bindData_;
  const entity::SalesAccountHistory& p = *payment_;
  const entity::SalesHistory& sale = *sale_;
  auto rounded = [](const std::optional<double>& value) {
    return MonetaryCalculator::value(value.value_or(0));
  };
  m["RECEIPT_TITLE"] = requiredTerm(9319) + "\n";
  m["RECEIPT_SUB_TITLE"] = textValue(receiptSubTitle_);
  m["APPROVAL_DATE"] = textValue(p.approvalDate);
  m["APPROVAL_DATE_PRI_PTN"] = textValue(p.approvalDatePrimaryPattern);
  if (p.approvalDatePrimaryPattern) m["TIME_OF_SALE"] = dateForm(p.approvalDatePrimaryPattern);
  m["TOTAL_AMOUNT"] = money(rounded(sale.totalAmount));
  m["ORDER_TOTAL_AMOUNT"] = money(rounded(sale.totalAmount));
  m["TRANSACTION_AMOUNT"] = money(rounded(sale.supplyValue));
  m["SUB_TOTAL"] = money(rounded(sale.supplyValue));
  m["TAX"] = money(rounded(sale.taxAmount0));
  if (rounded(sale.paymentTipAmount) != 0) {
    m["TIP"] = money(rounded(sale.paymentTipAmount));
    m["TIP_TAX"] = money(rounded(sale.paymentTipTaxAmount));
  }
  for (const char* key : {"INSTALLMENT", "CHECK_NUMBER", "TABLE_NAME", "EMPLOYEE_NAME", "MEMO"})
    m[key] = nullptr;
  m["RECEIVED_AMOUNT"] = money(receivedAmount_);
  m["CHANGED_AMOUNT"] = money(changeAmount_);
  Json items = Json::array();
  if (sale.businessSectionCode != "BS106")
    for (const auto& line : saleLines_) items.push_back(textValue(line.itemId));
  m["ITEM_LIST"] = std::move(items);
  m["FOOTER"] = textValue(dataField(BasBL::instance().getBasicDataItemById("CF121"), 20));
  if (TenderConstants::isCanceled(p.approvalTypeCode.value_or(""))) m["IS_CANCEL"] = "true";
  m["IS_STORE_CARD_RECEIPT"] = "false";
  m["IS_COMPANY_CARD_RECEIPT"] = "false";
  m["IS_CUSTOMER_CARD_RECEIPT"] = "false";
}

// Builds the cashier-out report from an object of totals. The four required lists must be present
// and non-null before any report key is written, and terms 9405 and 9407 are required too. Each
// total becomes rows of name, count and amount, with missing amounts read as 0.
void PrintMapData::createFinishBusinessData(const Json& data) {
  TLog::d(kTag, "createMap");
  payment_.reset();
  orderCheck_.reset();
  orderHistory_.reset();
  orderLines_.clear();
  saleLines_.clear();
  initCommonData();
  if (!data.is_object()) throw std::runtime_error("The cashier-out report needs its totals");
  for (const char* key : {"getCashierOutSalesMethodTotal", "getCashierOutPaymentMethodTotal1",
                          "getCashierOutPaymentMethodTotal2", "getCashierOutPaymentMethodTotal3"})
    if (!data.contains(key) || data[key].is_null())
      throw std::runtime_error(std::string("The cashier-out report has no ") + key);
  Json& m = bindData_;
  auto get = [&](const char* key) -> Json {
    auto found = data.find(key);
    return found == data.end() ? Json() : *found;
  };
  m["OPEN_DATE_TIME"] = get("openDatetime");
  m["CLOSE_DATE_TIME"] = get("closeDatetime");
  m["EMPLOYEE_NAME"] = get("employeeName");
  // A batchId that is not an integer, a string included, adds no BATCH_ID; 42 prints as "000042".
  if (get("batchId").is_number_integer()) {
    char batch[32];
    std::snprintf(batch, sizeof batch, "%06lld", get("batchId").get<long long>());
    m["BATCH_ID"] = batch;
  }
  // Only a JSON true adds RECONCILIATION.
  if (get("reconciled") == true) m["RECONCILIATION"] = termValue(9813);
  if (!get("tid").is_null()) m["TID_NUMBER"] = get("tid");
  const std::string approved = " -" + requiredTerm(9405);
  const std::string cancelled = " -" + requiredTerm(9407);
  auto amount = [](const Json& total, const char* key) {
    auto found = total.find(key);
    return money(found != total.end() && found->is_number() ? found->get<double>() : 0);
  };
  // A missing or null count prints "0", a string prints as it is, and any other value prints as
  // its JSON text, so 1.5 would print "1.5".
  auto count = [](const Json& total, const char* key) -> std::string {
    auto found = total.find(key);
    if (found == total.end() || found->is_null()) return "0";
    return found->is_string() ? found->get<std::string>() : found->dump();
  };
  // Writes a named row only when the title is a string, then always an approved row and a
  // cancelled row. A total that is not an object throws.
  auto threeRows = [&](Json& rows, const Json& title, const Json& total) {
    if (!total.is_object()) throw std::runtime_error("A cashier-out total is not a map");
    if (title.is_string())
      rows.push_back(Json{{"ITEM_PRODUCT_NAME", title},
                          {"ITEM_QTY", count(total, "sumCount")},
                          {"ITEM_AMOUNT", amount(total, "sumAmount")}});
    rows.push_back(Json{{"ITEM_PRODUCT_NAME", approved},
                        {"ITEM_QTY", count(total, "approvalCount")},
                        {"ITEM_AMOUNT", amount(total, "approvalAmount")}});
    rows.push_back(Json{{"ITEM_PRODUCT_NAME", cancelled},
                        {"ITEM_QTY", count(total, "cancelCount")},
                        {"ITEM_AMOUNT", amount(total, "cancelPayment")}});
  };
  Json sales = Json::array();
  threeRows(sales, termValue(1585), data["getCashierOutSalesMethodTotal"]);
  m["SALES_TOTAL_ITEM_LIST"] = std::move(sales);
  const std::pair<const char*, const char*> lists[] = {
      {"getCashierOutPaymentMethodTotal1", "PAYMENT_TOTAL_ITEM_LIST_TOTAL"},
      {"getCashierOutPaymentMethodTotal2", "PAYMENT_TOTAL_ITEM_LIST_BY_PAYMENT"},
      {"getCashierOutPaymentMethodTotal3", "PAYMENT_TOTAL_ITEM_LIST_BY_CARD_COMPANY"}};
  for (const auto& [input, key] : lists) {
    const Json& entries = data[input];
    if (!entries.is_array()) throw std::runtime_error(std::string(input) + " is not a list");
    Json rows = Json::array();
    for (const Json& entry : entries) {
      auto name = entry.is_object() ? entry.find("paymentMethodName") : entry.end();
      threeRows(rows, entry.is_object() && name != entry.end() ? *name : Json(), entry);
    }
    // An empty list leaves its key absent.
    if (!rows.empty()) m[key] = std::move(rows);
  }
  // Only an integer counts, so 1.5 or a string prints "0".
  auto integer = [&](const char* key) {
    const Json value = get(key);
    return value.is_number_integer() ? std::to_string(value.get<long long>()) : std::string("0");
  };
  m["CASH_OUT_COUNT"] = integer("cashOutCountSum");
  m["CASH_OUT_AMOUNT"] = amount(data, "cashOutSum");
  m["CASH_IN_COUNT"] = integer("cashInCountSum");
  m["CASH_IN_AMOUNT"] = amount(data, "cashInSum");
  m["BEGINNING_BALANCE"] = amount(data, "beginningBalance");
  m["SETTLEMENT_AMOUNT"] = amount(data, "settlementAmount");
}

// Adds an order's keys. The cloned check, when set, is preferred over the stored history for
// pager, memo and amounts. Payment keys are set to null, so a bill template sees them present but
// empty.
void PrintMapData::addOrderKeys() {
  Json& m = bindData_;
  const entity::OrderHistory& h = *orderHistory_;
  const OrderCheck* c = orderCheck_ ? &*orderCheck_ : nullptr;
  if (c && c->getPagerNumber()) {
    char pager[32];
    // The pager number is padded to four digits: 42 prints as "0042".
    std::snprintf(pager, sizeof pager, "%04lld", static_cast<long long>(*c->getPagerNumber()));
    m["PAGER_NUMBER"] = pager;
  }
  // When either the check or the history is in section "BS102", TABLE_NAME is term 5452 and no
  // memo is added.
  const bool takeOut =
      (c && c->businessSectionCode == "BS102") || h.businessSectionCode == "BS102";
  if (takeOut) {
    m["TABLE_NAME"] = termValue(5452);
  } else {
    try {
      // A table lookup that throws prints an empty name, while a table that is not found prints
      // null.
      std::optional<entity::Table> table = TableBL::instance().getTabByTabCode(h.tableId);
      m["TABLE_NAME"] = table ? textValue(table->tableName) : Json();
    } catch (const std::exception&) {
      m["TABLE_NAME"] = "";
    }
    const std::optional<std::string> memo = c ? c->getMemo() : h.memo;
    if (memo && !memo->empty()) m["ORDER_MEMO"] = *memo;
  }
  // An employee lookup that throws or finds nobody leaves the name empty.
  std::string employee;
  try {
    if (auto found = EmployeeBL::instance().getEmployeeByEmpId(h.orderEmployeeId))
      employee = found->employeeName.value_or("");
  } catch (const std::exception&) {
    employee = "";
  }
  m["EMPLOYEE_NAME"] = employee;
  // Joins the common date and the serial with no separator, a missing serial counting as 0.
  // Without a date the text is "temp".
  m["CHECK_NUMBER"] = h.commonDate ? *h.commonDate + std::to_string(h.commonSerialNumber.value_or(0))
                                   : std::string("temp");
  // Refunds take term 6031 as title, other orders 5097.
  m["RECEIPT_TITLE"] = termValue(isRefund_ ? 6031 : 5097);
  if (c) {
    // For a refund, sub total, tax and total are negated and the discount prints positive.
    // ORDER_AMOUNT is the total order amount plus the discount, with no sign change. Without a
    // check, no amount keys are set.
    const double s = isRefund_ ? -1 : 1;
    m["ORDER_AMOUNT"] = money(c->getTotalOrderAmt() + c->getTotalOrderDiscountAmt());
    m["TOTAL_DISCOUNT"] = money(c->getTotalOrderDiscountAmt() * -s);
    m["SUB_TOTAL"] = money(c->getOrderAmount() * s);
    m["TAX"] = money(c->getTotalTax() * s);
    m["ORDER_TOTAL_AMOUNT"] = money(c->getTotalAmount() * s);
  }
  m["FOOTER"] = textValue(dataField(BasBL::instance().getBasicDataItemById("CF121"), 20));
  const bool noItems =
      (c && c->businessSectionCode == "BS106") || h.businessSectionCode == "BS106";
  Json items = Json::array();
  if (!noItems)
    for (const entity::OrderHistoryItem& line : orderLines_)
      items.push_back(line.itemId ? Json(*line.itemId) : Json());
  m["ITEM_LIST"] = std::move(items);
  for (const char* key :
       {"MEMO", "APPROVAL_NUMBER", "APPROVAL_DATE", "APPROVAL_DATE_PRI_PTN", "CARD_NAME",
        "CARD_COMPANY_NAME", "BUYER_NAME", "RECEIVED_AMOUNT", "CHANGED_AMOUNT",
        "IDENTITY_NUMBER", "INSTALLMENT", "MENU_DISCOUNT", "ORDER_DISCOUNT",
        "PAYMENT_SECTION_CODE", "PAYMENT_TYPE", "RECEIPT_NUMBER", "RECEIPT_SUB_TITLE",
        "TIME_OF_SALE", "TOTAL_AMOUNT", "TRANSACTION_TYPE", "TRANSACTION_CODE", "VAN_MESSAGE",
        "VAN_PRINT_MESSAGE", "PAY_METHOD_CD"})
    m[key] = nullptr;
}

}  // namespace pelmo::serviceprint
