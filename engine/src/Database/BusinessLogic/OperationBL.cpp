/*
 * Reads and writes the terminal's settings, which are data fields of store-terminal basic-data
 * rows fetched through BasBL, and builds typed getters and setters, printer-model defaults, pager
 * numbering, receipt message text and store and terminal column updates on top of them. Nearly
 * every setting getter goes through getConfiguration, which answers a fallback for a missing row,
 * a field-less index or an empty field. Setting setters go through saveConfiguration, which
 * changes only an existing row and only when the value differs. The pager functions all share one
 * stored number, SELF / SELF_ORDER_INTRO data 5, and the printer-model setters write the model
 * before copying that model's defaults.
 */
#include "Database/BusinessLogic/OperationBL.h"

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/DataFields.h"
#include "Database/Dao/StoreTerminalDao.h"
#include "Database/Entity/RecordConventions.h"
#include "Util/BuildConfig.h"
#include "Util/CommonUtil.h"
#include "Util/DeploymentConfig.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"

namespace pelmo {
namespace {

// Tag passed to every log line written from this file.
constexpr const char* kTag = "OperationBL";

constexpr const char* kSelf = "SELF";
constexpr const char* kIntro = "SELF_ORDER_INTRO";
constexpr const char* kSetting = "SELF_ORDER_SETTING";
constexpr const char* kImageUrl = "SELF_ORDER_IMAGE_URL";
constexpr const char* kTable = "SELF_ORDER_TABLE";
constexpr const char* kDev = "DEV";
constexpr const char* kPager = "COASTER_PAGER";
constexpr const char* kReceiptPrinter = "RECEIPT_PRINTER";
constexpr const char* kKitchenPrinter = "KITCHEN_PRINTER";
constexpr const char* kSignPad = "SIGN_PAD";
constexpr const char* kApp = "APP";
constexpr const char* kPrint = "PRINT";
constexpr const char* kTemplate = "TEMPLATE";
// Model value meaning no device; it is the default of each model setting and what usePager and
// updateSettings test against.
constexpr const char* kNoModel = "000";
// Printer type value for which updateSettings fills in the Bluetooth address.
constexpr const char* kBluetoothType = "05";
// Address value that makes updateSettings do nothing.
constexpr const char* kNoBluetoothAddress = "00:00:00:00:00:00";

// Shared text for the "row missing" and "index has no field" log lines of getConfiguration; the
// index is appended for the latter.
std::string notFound(const std::string& group, const std::string& item) {
  return "Store terminal configuration not found: " + group + " / " + item;
}

// Both "000" and "999" count as no model, so the load*Model functions copy nothing for them.
bool hasModel(const std::string& model) {
  return model != kNoModel && model != "999";
}

}  // namespace

// Function-local static, built on first call; the constructor binds references to the MyPrefs and
// BasBL instances, so those are obtained at that moment.
OperationBL& OperationBL::instance() {
  static OperationBL bl;
  return bl;
}

OperationBL::OperationBL() : _myPrefs(MyPrefs::instance()), _basBL(BasBL::instance()) {}

// --- Generic settings access

std::string OperationBL::getConfiguration(const std::string& group, const std::string& item,
                                          int index, const std::string& fallback) {
  // A missing row is logged only at debug level because it is an expected case.
  const auto row = _basBL.getStoreTerminalBasicDataItem(group, item);
  if (!row) {
    Log::d(kTag, notFound(group, item));
    return fallback;
  }
  // DataFields::at gives null for an index with no field; otherwise it points at an optional text
  // field inside the copied row.
  const auto* field = DataFields::at(*row, index);
  if (field == nullptr) {
    Log::i(kTag, notFound(group, item) + " / " + std::to_string(index));
    return fallback;
  }
  // An unset field and an empty field both give the fallback; for example data "" with fallback
  // "60" returns "60", data "45" returns "45".
  return *field && !(*field)->empty() ? **field : fallback;
}

void OperationBL::saveConfiguration(const std::string& group, const std::string& item, int index,
                                    const Text& value) {
  // None writes nothing, so no setter can make a field unset, although an empty string is still
  // written.
  if (!value) return;
  auto row = _basBL.getStoreTerminalBasicDataItem(group, item);
  if (!row) return;
  auto* field = DataFields::at(*row, index);
  // Comparing before writing keeps an unchanged value from saving the row again.
  if (field == nullptr || *field == value) return;
  *field = value;
  // The whole modified row copy is handed back to BasBL to be saved.
  _basBL.saveStoreTerminalBasicDataItem(std::move(*row));
}

OperationBL::Text OperationBL::getBaseConfiguration(const std::string& group,
                                                    const std::string& item, int index) {
  // Looks in the basic data, not the store-terminal rows that getConfiguration reads.
  const auto found = _basBL.getBasicDataItem(group, item);
  const std::string text = "Base configuration not found: " + group + " / " + item;
  if (!found) {
    Log::d(kTag, text);
    // Answers "" rather than none, so a load*Model call for an unknown model writes "" into each
    // copied setting.
    return "";
  }
  // Index 0 is the item's display name, looked up by its term id with the stored name passed
  // alongside.
  if (index == 0) return _basBL.getString(found->i18nTermId, found->basicDataItemName);
  const auto* field = DataFields::at(*found, index);
  if (field == nullptr) {
    Log::i(kTag, text + " / " + std::to_string(index));
    return "";
  }
  // May be none, in which case saveConfiguration in the load*Model functions writes nothing for
  // that field.
  return *field;
}

std::string OperationBL::getBaseConfigurationForUniqueItem(const std::string& item) {
  // Always the currency group; the item is a currency code such as the one getCurrency returns.
  const auto found = _basBL.getBasicDataItem("CLI_CUR_CD", item);
  if (!found) {
    Log::d(kTag, "Base configuration not found: CLI_CUR_CD / " + item);
    return "";
  }
  // The English string for the item, or "" when there is none.
  return _basBL.getEngString(found->i18nTermId, found->basicDataItemName).value_or("");
}

// --- Typed settings

#define PELMO_SETTING(Name, group, item, index, fallback)  \
  std::string OperationBL::get##Name() {                   \
    return getConfiguration(group, item, index, fallback); \
  }
// Defines set<Name>, which writes one fixed group/item/index through saveConfiguration.
#define PELMO_SETTER(Name, group, item, index)     \
  void OperationBL::set##Name(const Text& value) { \
    saveConfiguration(group, item, index, value);  \
  }
// Defines both the getter with its fallback and the setter for the same field.
#define PELMO_SETTING_RW(Name, group, item, index, fallback) \
  PELMO_SETTING(Name, group, item, index, fallback)          \
  PELMO_SETTER(Name, group, item, index)

// Each line below expands to a getter and/or setter for one field; for example
// SelfOrderIntroSlideTime reads SELF / SELF_ORDER_INTRO data 1 and answers "3" when it is absent.
// SelfOrderDisplay6 gets only a setter here because its getter is written out below.
PELMO_SETTING_RW(SelfOrderIntroSlideTime, kSelf, kIntro, 1, "3")
PELMO_SETTING_RW(SelfOrderIntroReturnTime, kSelf, kIntro, 3, "60")
PELMO_SETTING_RW(SelfOrderIntroReturnPopupTime, kSelf, kIntro, 4, "20")
PELMO_SETTING_RW(SelfOrderPagerNumber, kSelf, kIntro, 5, "0")
PELMO_SETTING_RW(SelfOrderDisplay1, kSelf, kSetting, 1, "0")
PELMO_SETTING_RW(SelfOrderDisplay2, kSelf, kSetting, 2, "0")
PELMO_SETTING_RW(SelfOrderDisplay3, kSelf, kSetting, 3, "0")
PELMO_SETTING_RW(SelfOrderDisplay4, kSelf, kSetting, 4, "0")
PELMO_SETTING_RW(SelfOrderDisplay5, kSelf, kSetting, 5, "0")
PELMO_SETTER(SelfOrderDisplay6, kSelf, kSetting, 6)
PELMO_SETTING_RW(SelfOrderDisplay7, kSelf, kSetting, 7, "ENG")
PELMO_SETTING_RW(SelfOrderTableCode, kSelf, kTable, 1, "9000")

PELMO_SETTING(CoasterPagerModel, kDev, kPager, 1, kNoModel)
PELMO_SETTING(CoasterPagerRangeStart, kDev, kPager, 2, "1")
PELMO_SETTING(CoasterPagerRangeEnd, kDev, kPager, 3, "9999")

PELMO_SETTING(ReceiptPrinterModel, kDev, kReceiptPrinter, 1, kNoModel)
PELMO_SETTING(ReceiptPrinterType, kDev, kReceiptPrinter, 2, "03")
PELMO_SETTING(ReceiptPrinterPaperSize, kDev, kReceiptPrinter, 3, "01")
PELMO_SETTING_RW(ReceiptPrinterPort, kDev, kReceiptPrinter, 6, "COM1")
PELMO_SETTING_RW(ReceiptPrinterUsbPortSpeed, kDev, kReceiptPrinter, 8, "57600")
PELMO_SETTING(ReceiptPrinterMaxChar, kDev, kReceiptPrinter, 9, "32")
PELMO_SETTING_RW(ReceiptPrinterMacAddress, kDev, kReceiptPrinter, 11, "")

PELMO_SETTING(KitchenPrinterModel, kDev, kKitchenPrinter, 1, kNoModel)
PELMO_SETTING(KitchenPrinterType, kDev, kKitchenPrinter, 2, "03")
PELMO_SETTING(KitchenPrinterPaperSize, kDev, kKitchenPrinter, 3, "01")
PELMO_SETTING_RW(KitchenPrinterPort, kDev, kKitchenPrinter, 6, "COM1")
PELMO_SETTING_RW(KitchenPrinterUsbPortSpeed, kDev, kKitchenPrinter, 8, "57600")
PELMO_SETTING(KitchenPrinterMaxChar, kDev, kKitchenPrinter, 9, "32")
PELMO_SETTING_RW(KitchenPrinterMacAddress, kDev, kKitchenPrinter, 11, "")

PELMO_SETTING(SignPadModel, kDev, kSignPad, 1, kNoModel)

PELMO_SETTER(ReceiptLanguage, kApp, "RECEIPT_LANGUAGE", 1)
PELMO_SETTING_RW(DefaultWareHouse, kApp, "DEFAULT_WAREHOUSE", 1, "")

#undef PELMO_SETTING_RW
#undef PELMO_SETTER
#undef PELMO_SETTING

std::string OperationBL::getSelfOrderDisplay6() {
  // A configured PIN always wins; the deployment's default is consulted only when data 6 is empty
  // or absent.
  const std::string pin = getConfiguration(kSelf, kSetting, 6, "");
  if (!pin.empty()) return pin;
  // Without a configured PIN the answer is empty, which unlocks nothing; the other settings
  // still load.
  return DeploymentConfig::defaultAdminPin().value_or("");
}

// The index is passed through unchanged, so an index with no field answers "0".
std::string OperationBL::getSelfOrderImageUrl(int index) {
  return getConfiguration(kSelf, kImageUrl, index, "0");
}

void OperationBL::setSelfOrderImageUrl(int index, const Text& value) {
  saveConfiguration(kSelf, kImageUrl, index, value);
}

// The model is saved first, then its defaults are copied; the copy runs even when the save wrote
// nothing, for example because the model was unchanged or the row is missing.
void OperationBL::setReceiptPrinterModel(const Text& model) {
  saveConfiguration(kDev, kReceiptPrinter, 1, model);
  // None skips loading, because there is no model name to look up.
  if (model) loadReceiptPrinterModel(*model);
}

void OperationBL::setKitchenPrinterModel(const Text& model) {
  saveConfiguration(kDev, kKitchenPrinter, 1, model);
  if (model) loadKitchenPrinterModel(*model);
}

void OperationBL::loadReceiptPrinterModel(const std::string& model) {
  if (!hasModel(model)) return;
  // Receipt data 2, 6, 8 and 9 are type, port, port speed and maximum characters, matching the
  // getters above; paper size (data 3) is not copied.
  for (int index : {2, 6, 8, 9})
    saveConfiguration(kDev, kReceiptPrinter, index,
                      getBaseConfiguration(kReceiptPrinter, model, index));
}

void OperationBL::loadKitchenPrinterModel(const std::string& model) {
  if (!hasModel(model)) return;
  // The kitchen printer copies type, paper size and maximum characters; its port and speed are
  // left as they are.
  for (int index : {2, 3, 9})
    saveConfiguration(kDev, kKitchenPrinter, index,
                      getBaseConfiguration(kKitchenPrinter, model, index));
}

// The sign pad copies data 2 and 3 of its model item.
void OperationBL::loadSignPadModel(const std::string& model) {
  if (!hasModel(model)) return;
  for (int index : {2, 3})
    saveConfiguration(kDev, kSignPad, index, getBaseConfiguration(kSignPad, model, index));
}

void OperationBL::updateSettings() {
  // The paired address comes from the local preferences.
  const std::string address = getBtPrinterAddress();
  if (address == kNoBluetoothAddress) return;
  for (const char* printer : {kReceiptPrinter, kKitchenPrinter}) {
    // Printers with no model are skipped.
    if (getConfiguration(kDev, printer, 1, kNoModel) == kNoModel) continue;
    // Only printers whose type is the Bluetooth type take the address.
    if (getConfiguration(kDev, printer, 2, "03") != kBluetoothType) continue;
    // An address already set is kept. For example, a receipt printer with a model, type "05" and
    // empty data 11 gets the address, while a kitchen printer of type "03" is left alone.
    if (!getConfiguration(kDev, printer, 11, "").empty()) continue;
    saveConfiguration(kDev, printer, 11, address);
  }
}

// --- APP

std::optional<bool> OperationBL::isShowItemImage() {
  // Reads the row directly rather than through getConfiguration, so that a missing row can be told
  // apart from a false value.
  const auto row = _basBL.getStoreTerminalBasicDataItem(kApp, "SHOW_ITEM_IMAGE");
  if (!row) return std::nullopt;
  // An unset field or any value but "1" gives false.
  return row->data1 && *row->data1 == "1";
}

void OperationBL::setShowItemImage(bool value) {
  setFlag(kApp, "SHOW_ITEM_IMAGE", 1, value);
}

bool OperationBL::isAutoClearTable() {
  // Any stored value other than "0" means true; an absent setting means false.
  return getConfiguration(kApp, "TABLE_AUTO_CLEAN_YN", 1, "0") != "0";
}

bool OperationBL::getIncludeSrSalesResult() {
  return getConfiguration(kApp, "INCLUDE_SR_SALES_RESULT_YN", 1, "0") != "0";
}

std::string OperationBL::getReceiptLanguage() {
  const std::string language = getLanguage();
  // The terminal language serves as the fallback.
  const std::string value = getConfiguration(kApp, "RECEIPT_LANGUAGE", 1, language);
  return value.empty() ? language : value;
}

// --- PRINT

bool OperationBL::isPrintBill() {
  return getConfiguration(kPrint, "BILL_YN", 1, "1") != "0";
}

// The sense is reversed from isPrintBill: true when data 2 is "0" or absent, false for any other
// value.
bool OperationBL::printBillChangedItem() {
  return getConfiguration(kPrint, "BILL_YN", 2, "0") == "0";
}

bool OperationBL::isPrintOrder() {
  return getConfiguration(kPrint, "ORDER_SHEET_YN", 1, "1") != "0";
}

bool OperationBL::printOrderChangedItem() {
  return getConfiguration(kPrint, "ORDER_SHEET_YN", 2, "0") == "0";
}

bool OperationBL::isOrderPrintingPoint() {
  // True only for an exact "1".
  return getConfiguration(kPrint, "ORDER_SHEET_YN", 3, "0") == "1";
}

void OperationBL::setOrderPrintingPoint(bool value) {
  setFlag(kPrint, "ORDER_SHEET_YN", 3, value);
}

bool OperationBL::isPrintCardReceiptToCompany() {
  // Under the ZUVRA build this is false whatever is stored; the setter still writes the flag.
  if (BuildConfig::IS_ZUVRA) return false;
  return getConfiguration(kPrint, "CARD_RECEIPT_COMPANY_YN", 1, "1") != "0";
}

void OperationBL::setPrintCardReceiptToCompany(bool value) {
  setFlag(kPrint, "CARD_RECEIPT_COMPANY_YN", 1, value);
}

bool OperationBL::isPrintCardReceiptToStore() {
  if (BuildConfig::IS_ZUVRA) return false;
  return getConfiguration(kPrint, "CARD_RECEIPT_STORE_YN", 1, "1") != "0";
}

void OperationBL::setPrintCardReceiptToStore(bool value) {
  setFlag(kPrint, "CARD_RECEIPT_STORE_YN", 1, value);
}

void OperationBL::setFlag(const std::string& group, const std::string& item, int index,
                          bool value) {
  // Flags are stored as "1" or "0".
  saveConfiguration(group, item, index, std::string(value ? "1" : "0"));
}

// Reads five consecutive data fields starting at `first`, so first = 6 reads data 6 through 10.
std::string OperationBL::message(int first) {
  std::string f[5];
  for (int i = 0; i < 5; ++i)
    f[i] = getConfiguration(kPrint, "RECEIPT_OUTPUT_MESSAGE", first + i, "");
  return receiptOutputMessage(f[0], f[1], f[2], f[3], f[4]);
}

// Receipt top uses data 1–5, receipt lower 6–10, bill top 11–15 and bill lower 16–20.
std::string OperationBL::receipt_top_message() {
  return message(1);
}
std::string OperationBL::receipt_lower_message() {
  return message(6);
}
std::string OperationBL::bill_top_message() {
  return message(11);
}
std::string OperationBL::bill_lower_message() {
  return message(16);
}

std::string OperationBL::receiptOutputMessage(const std::string& f1, const std::string& f2,
                                              const std::string& f3, const std::string& f4,
                                              const std::string& f5) {
  // Worked example: fields "A", "", "B", "C", "" give "A" with no line feed (the next field is
  // empty), then "B\n", then "C", for "AB\nC".
  const std::string* fields[] = {&f1, &f2, &f3, &f4, &f5};
  std::string text;
  for (std::size_t i = 0; i < 5; ++i) {
    if (fields[i]->empty()) continue;
    text += *fields[i];
    if (i + 1 < 5 && !fields[i + 1]->empty()) text += '\n';
  }
  return text;
}

// --- TEMPLATE

std::vector<std::string> OperationBL::getPrintTemplate(const std::string& name) {
  std::vector<std::string> ids;
  // Data fields are read in order and stop at the first empty or absent one, at most
  // DataFields::kCount ids.
  for (int index = 1; index <= DataFields::kCount; ++index) {
    std::string id = getConfiguration(kTemplate, name, index, "");
    if (id.empty()) break;
    ids.push_back(std::move(id));
  }
  return ids;
}

std::vector<std::string> OperationBL::getReceiptPrintTemplate(const std::string& paymentMethodId) {
  // The payment properties map each name to an optional text.
  const auto properties = _basBL.getPaymentProperties(paymentMethodId);
  auto found = properties.find("TEMPLATE");
  // A missing, unset or empty property all give an empty list.
  if (found == properties.end() || !found->second || found->second->empty()) return {};
  return {*found->second};
}

// --- Pager

bool OperationBL::usePager() {
  // The ZUVRA build always uses a pager, whatever model is set.
  if (BuildConfig::IS_ZUVRA) return true;
  return getCoasterPagerModel() != kNoModel;
}

void OperationBL::increasePagerNumber() {
  const std::int64_t start = CommonUtil::stringToInteger(getCoasterPagerRangeStart());
  const std::int64_t end = CommonUtil::stringToInteger(getCoasterPagerRangeEnd());
  const std::int64_t current = CommonUtil::stringToInteger(getSelfOrderPagerNumber());
  std::int64_t next = current + 1;
  // A number below the range is raised to the start, for example start 100 with current 5 gives
  // 100.
  if (next < start) next = start;
  // Passing the end wraps to the start, for example end 9999 with current 9999 gives 10000, which
  // becomes 1 when the start is 1.
  if (next > end) next = start;
  setSelfOrderPagerNumber(std::to_string(next));
}

std::int64_t OperationBL::getPagerNumber() {
  return CommonUtil::stringToInteger(getSelfOrderPagerNumber());
}

std::int64_t OperationBL::takePagerNumber() {
  const std::int64_t start = CommonUtil::stringToInteger(getCoasterPagerRangeStart());
  const std::int64_t end = CommonUtil::stringToInteger(getCoasterPagerRangeEnd());
  const std::int64_t current = getPagerNumber();
  // For example, with range 1..9999 and current 0, "1" is stored and 1 is returned; a later
  // advance then gives 2.
  if (current >= start && current <= end) return current;
  setSelfOrderPagerNumber(std::to_string(start));
  return start;
}

void OperationBL::setCoasterPagerRangeStart(const Text& value) {
  // The value is compared after the save because saveConfiguration may write nothing; the
  // numbering restarts only when the effective value changed, including its fallback.
  const std::string before = getCoasterPagerRangeStart();
  saveConfiguration(kDev, kPager, 2, value);
  if (getCoasterPagerRangeStart() != before) restartPagerNumbers();
}

void OperationBL::setCoasterPagerRangeEnd(const Text& value) {
  const std::string before = getCoasterPagerRangeEnd();
  saveConfiguration(kDev, kPager, 3, value);
  if (getCoasterPagerRangeEnd() != before) restartPagerNumbers();
}

void OperationBL::restartPagerNumbers() {
  // Just below the start: the next advance lands on the start, and an order that takes the
  // current value finds it outside the range and takes the start.
  const std::int64_t start = CommonUtil::stringToInteger(getCoasterPagerRangeStart());
  // For example, start 1 stores "0", which increasePagerNumber turns into 1 and which
  // takePagerNumber replaces with 1.
  setSelfOrderPagerNumber(std::to_string(start - 1));
}

// --- Store and terminal rows

std::string OperationBL::getLanguage() {
  // The terminal row is the one named by currentStoreTerminalId; with no row or no language, "KOR"
  // is returned.
  const auto terminal = _basBL.getStoreTerminalById(currentStoreTerminalId);
  if (!terminal || !terminal->languageCode || terminal->languageCode->empty()) return "KOR";
  return *terminal->languageCode;
}

std::string OperationBL::getCurrency() {
  const auto terminal = _basBL.getStoreTerminalById(currentStoreTerminalId);
  // The default currency is "KR" when the row or its code is missing or empty.
  if (!terminal || !terminal->currencyCode || terminal->currencyCode->empty()) return "KR";
  return *terminal->currencyCode;
}

std::string OperationBL::getCurrencyCode() {
  // The currency code is the English name of the CLI_CUR_CD item named by the terminal's currency.
  return getBaseConfigurationForUniqueItem(getCurrency());
}

OperationBL::Text OperationBL::getCurrencyName() {
  // Index 0 asks for the item's display name.
  return getBaseConfiguration("CLI_CUR_CD", getCurrency(), 0);
}

OperationBL::Text OperationBL::getPosType() {
  const auto terminal = _basBL.getStoreTerminalById(currentStoreTerminalId);
  if (!terminal) return std::nullopt;
  // None when the row is missing or the column is unset.
  return terminal->appActionTypeCode;
}

namespace {

// Sets one column of this terminal's row and writes it for upload; without the row only
// an error line.
template <class Field>
void setTerminalColumn(BasBL& bas, Field field, const OperationBL::Text& value,
                       const char* missing) {
  auto terminal = bas.getStoreTerminalById(currentStoreTerminalId);
  if (!terminal) {
    Log::e(kTag, missing);
    return;
  }
  (*terminal).*field = value;
  // The row's time stamp is updated before the row is written through the DAO directly rather than
  // through BasBL.
  entity::updateTime(*terminal);
  BaseBL::storeTerminalDao().updateOne(*terminal);
}

}  // namespace

void OperationBL::setLanguage(const Text& value) {
  setTerminalColumn(_basBL, &entity::StoreTerminal::languageCode, value,
                    "setLanguage, StoreTerminal is null");
}

void OperationBL::setPosType(const Text& value) {
  setTerminalColumn(_basBL, &entity::StoreTerminal::appActionTypeCode, value,
                    "setPosType, storeTerminal is null");
}

bool OperationBL::getIsTaxFree() {
  const auto store = _basBL.getStore();
  // Tax-free only when the tax section code is exactly "00"; a missing store or an unset code
  // gives false.
  return store && store->taxSectionCode && *store->taxSectionCode == "00";
}

OperationBL::Text OperationBL::getStoreCeoName() {
  const auto store = _basBL.getStore();
  return store ? store->ceoName : std::nullopt;
}

OperationBL::Text OperationBL::getStorePrimaryAddress() {
  const auto store = _basBL.getStore();
  return store ? store->primaryAddress : std::nullopt;
}

OperationBL::Text OperationBL::getStoreDetailAddress() {
  const auto store = _basBL.getStore();
  return store ? store->detailAddress : std::nullopt;
}

template <class Field>
void OperationBL::setStoreColumn(Field field, const Text& value) {
  auto store = _basBL.getStore();
  // A missing store, or a value equal to the current one, writes nothing.
  if (!store || (*store).*field == value) return;
  (*store).*field = value;
  // The whole modified store copy is saved through BasBL.
  _basBL.setStore(std::move(*store));
}

void OperationBL::setStoreCeoName(const Text& value) {
  setStoreColumn(&entity::Store::ceoName, value);
}
void OperationBL::setStorePrimaryAddress(const Text& value) {
  setStoreColumn(&entity::Store::primaryAddress, value);
}
void OperationBL::setStoreDetailAddress(const Text& value) {
  setStoreColumn(&entity::Store::detailAddress, value);
}
void OperationBL::setStoreTelNumber(const Text& value) {
  setStoreColumn(&entity::Store::telNumber, value);
}
void OperationBL::setStoreZipCode(const Text& value) {
  setStoreColumn(&entity::Store::zipcode, value);
}
void OperationBL::setBusinessRegistrationNumber(const Text& value) {
  setStoreColumn(&entity::Store::businessRegistrationNumber, value);
}
void OperationBL::setInventoryType(const Text& value) {
  // None becomes "00", so the inventory type can never be made unset.
  setStoreColumn(&entity::Store::inventoryType, value ? value : Text("00"));
}

}  // namespace pelmo
