/*
 * Exposes store, device and kiosk settings as named keys through a JSON request interface. Each
 * key has a getter and an optional setter that read and write through OperationBL, BasBL, TraceBL
 * and Device. keyTable builds the key map once, and groups bundles key names under group names.
 * invoke sends "get", "set" and "langCode" to their handlers. get gathers names from keys, key and
 * group and awaits _get for each, while set checks each value with a typed converter before
 * storing it; some setters then re-run printer or culture setup.
 */
#include "device/Settings.h"

#include <charconv>
#include <map>
#include <stdexcept>

#include "Database/BusinessLogic/BasBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/BusinessLogic/TraceBL.h"
#include "Database/Entity/BasicDataItem.h"
#include "Database/Entity/I18NTerm.h"
#include "Database/Entity/Store.h"
#include "Database/Entity/StoreTerminal.h"
#include "Database/Util/CultureManager.h"
#include "Util/Log.h"
#include "Util/ProcessValues.h"
#include "device/Device.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"

namespace pelmo {

namespace {

using Text = std::optional<std::string>;

struct Key {
  std::function<Json()> get;
  std::function<void(const std::string& key, const Json& value)> set;  // empty: read-only
};

// An absent text becomes JSON null and a present one a JSON string, so a missing column reads as
// null rather than as text.
Json json(const Text& text) {
  return text ? Json(*text) : Json();
}

// Throws invalid_argument naming the key and the expected kind, for example "The value of
// pos.posType must be a text". The converters rely on [[noreturn]] to never reach their get<> on
// the wrong kind.
[[noreturn]] void wrongKind(const std::string& key, const char* kind) {
  throw std::invalid_argument("The value of " + key + " must be " + kind);
}

// Null means "clear" and gives nullopt; a string gives its text; a number, flag, list or object
// throws.
Text optionalText(const std::string& key, const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) wrongKind(key, "a text or none");
  return value.get<std::string>();
}

// Unlike optionalText, this rejects null, so setters built on it always receive a text.
std::string text(const std::string& key, const Json& value) {
  if (!value.is_string()) wrongKind(key, "a text");
  return value.get<std::string>();
}

// Only JSON true or false pass; 0, 1 or "true" throw.
bool flag(const std::string& key, const Json& value) {
  if (!value.is_boolean()) wrongKind(key, "a flag");
  return value.get<bool>();
}

// Null gives nullopt, which system.debug reads as "leave unchanged"; anything else must be a flag.
std::optional<bool> optionalFlag(const std::string& key, const Json& value) {
  if (value.is_null()) return std::nullopt;
  return flag(key, value);
}

// Only a JSON integer passes, so a text such as "2" or a fractional number throws.
std::int64_t integer(const std::string& key, const Json& value) {
  if (!value.is_number_integer()) wrongKind(key, "a whole number");
  return value.get<std::int64_t>();
}

// The singleton is fetched on every access rather than captured in the lambdas.
OperationBL& op() {
  return OperationBL::instance();
}

// A store row column; none without a store row.
template <class Field>
Json storeColumn(Field field) {
  // The store row is read again on each get, so a stored change shows on the next read. An absent
  // row gives null, and an empty column also gives null through json().
  auto store = BasBL::instance().getStore();
  return store ? json((*store).*field) : Json();
}

// A plain text setting of the operations object.
Key textKey(std::string (OperationBL::*get)(), void (OperationBL::*set)(const Text&)) {
  // The getter returns std::string, so these keys read as text and never as null. The setter
  // accepts a text or null through optionalText.
  return {
      [get] { return Json((op().*get)()); },
      [set](const std::string& key, const Json& value) { (op().*set)(optionalText(key, value)); }};
}

// initPrinter starts as a no-op in neighbours() and can be replaced; the check skips the call if
// it has been set to an empty function.
void printerSetUp() {
  auto& initPrinter = Settings::neighbours().initPrinter;
  if (initPrinter) initPrinter();
}

// Re-applies the culture after either language setting is stored.
void cultureSetUp() {
  CultureManager::instance().initCulture();
}

// Reads data2 of basic data item "CF101" as a number. A missing item or missing data2 gives 0.0,
// and text that is not wholly a number gives null. For example, "10" gives 10.0, while "10%"
// parses up to '%', so end differs from the text's end and the result is null.
Json taxPercent() {
  auto item = BasBL::instance().getBasicDataItemById("CF101");
  if (!item || !item->data2) return 0.0;
  const std::string& data = *item->data2;
  double value = 0;
  auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), value);
  if (error != std::errc() || end != data.data() + data.size()) return nullptr;
  return value;
}

// Member pointers for one printer's settings, so addPrinter can register the same key set for both
// the receipt and the kitchen printer.
struct PrinterOps {
  std::string (OperationBL::*model)();
  void (OperationBL::*setModel)(const Text&);
  std::string (OperationBL::*type)();
  std::string (OperationBL::*macAddress)();
  void (OperationBL::*setMacAddress)(const Text&);
  std::string (OperationBL::*port)();
  void (OperationBL::*setPort)(const Text&);
  std::string (OperationBL::*speed)();
  void (OperationBL::*setSpeed)(const Text&);
  std::string (OperationBL::*maxChar)();
};

// Adds seven keys under the prefix, so "printer.receipt." gives "printer.receipt.model" and so on.
// The model, address, port and speed setters call printerSetUp after storing. type, typeCode and
// paperSize have no setter.
void addPrinter(std::map<std::string, Key, std::less<>>& keys, const std::string& prefix,
                PrinterOps ops) {
  keys[prefix + "model"] = {[ops] { return Json((op().*ops.model)()); },
                            [ops](const std::string& key, const Json& value) {
                              (op().*ops.setModel)(optionalText(key, value));
                              printerSetUp();
                            }};
  // type gives the display name looked up for the stored code, and typeCode gives the raw code.
  keys[prefix + "type"] = {
      [ops] { return json(BasBL::instance().getBasicDataItemNameByCode((op().*ops.type)())); }, {}};
  keys[prefix + "typeCode"] = {[ops] { return Json((op().*ops.type)()); }, {}};
  keys[prefix + "printerBTAddress"] = {[ops] { return Json((op().*ops.macAddress)()); },
                                       [ops](const std::string& key, const Json& value) {
                                         (op().*ops.setMacAddress)(optionalText(key, value));
                                         printerSetUp();
                                       }};
  // Port and speed use text(), so null is rejected here while model and address accept it.
  keys[prefix + "portName"] = {[ops] { return Json((op().*ops.port)()); },
                               [ops](const std::string& key, const Json& value) {
                                 (op().*ops.setPort)(text(key, value));
                                 printerSetUp();
                               }};
  keys[prefix + "portSpeed"] = {[ops] { return Json((op().*ops.speed)()); },
                                [ops](const std::string& key, const Json& value) {
                                  (op().*ops.setSpeed)(text(key, value));
                                  printerSetUp();
                                }};
  keys[prefix + "paperSize"] = {[ops] { return Json((op().*ops.maxChar)()); }, {}};
}

// Fourteen names in a fixed order: logo1, logo2, cart1, cart2, then intro1 to intro10. A name's
// position plus one is its image index in keyTable, so logo1 is image 1 and intro1 is image 5.
// Reordering the list changes which stored URL each key reads.
const std::vector<std::string>& kioskImageKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all = {"kiosk.imageUrl.logo1", "kiosk.imageUrl.logo2",
                                    "kiosk.imageUrl.cart1", "kiosk.imageUrl.cart2"};
    for (int i = 1; i <= 10; ++i) all.push_back("kiosk.imageUrl.intro" + std::to_string(i));
    return all;
  }();
  return keys;
}

// "device.isK9" and "payments" are read by waiting; they stand in the table with no getter.
const std::map<std::string, Key, std::less<>>& keyTable() {
  // Built once, on the first call, on the heap with no delete. std::less<> lets keyOf search with
  // a string_view without first building a string.
  static const auto* table = [] {
    auto* keys = new std::map<std::string, Key, std::less<>>();
    auto& k = *keys;
    using entity::Store;
    // store.name is read-only. The other store columns are read from the store row but written
    // through OperationBL setters.
    k["store.name"] = {[] { return storeColumn(&Store::storeName); }, {}};
    k["store.businessRegistrationNumber"] = {
        [] { return storeColumn(&Store::businessRegistrationNumber); },
        [](const std::string& key, const Json& v) {
          op().setBusinessRegistrationNumber(optionalText(key, v));
        }};
    k["store.primaryAddress"] = {[] { return storeColumn(&Store::primaryAddress); },
                                 [](const std::string& key, const Json& v) {
                                   op().setStorePrimaryAddress(optionalText(key, v));
                                 }};
    k["store.detailAddress"] = {[] { return storeColumn(&Store::detailAddress); },
                                [](const std::string& key, const Json& v) {
                                  op().setStoreDetailAddress(optionalText(key, v));
                                }};
    k["store.zipCode"] = {
        [] { return storeColumn(&Store::zipcode); },
        [](const std::string& key, const Json& v) { op().setStoreZipCode(optionalText(key, v)); }};
    k["store.telNumber"] = {[] { return storeColumn(&Store::telNumber); },
                            [](const std::string& key, const Json& v) {
                              op().setStoreTelNumber(optionalText(key, v));
                            }};
    k["store.ceoName"] = {
        [] { return storeColumn(&Store::ceoName); },
        [](const std::string& key, const Json& v) { op().setStoreCeoName(optionalText(key, v)); }};
    k["store.inventoryType"] = {
        [] { return storeColumn(&Store::inventoryType); },
        [](const std::string& key, const Json& v) { op().setInventoryType(optionalText(key, v)); }};
    // These store keys are read-only and come from OperationBL or basic data rather than the store
    // row.
    k["store.isTaxFree"] = {[] { return Json(op().getIsTaxFree()); }, {}};
    k["store.taxPercent"] = {taxPercent, {}};
    k["store.aspServerUrl"] = {[] { return json(op().getAspServerUrl()); }, {}};
    k["store.loginId"] = {[] { return Json(op().getLoginId()); }, {}};
    k["pos.storeTerminalName"] = {
        [] {
          // No terminal row for the current id gives null.
          auto terminal = BasBL::instance().getStoreTerminalById(currentStoreTerminalId);
          return terminal ? json(terminal->storeTerminalName) : Json();
        },
        {}};
    k["pos.posType"] = {
        [] { return json(op().getPosType()); },
        [](const std::string& key, const Json& v) { op().setPosType(optionalText(key, v)); }};
    k["pos.useAutoCashierIn"] = {
        [] { return Json(op().getUseAutoCashierIn()); },
        [](const std::string& key, const Json& v) { op().setUseAutoCashierIn(flag(key, v)); }};
    k["pos.defaultWareHouse"] =
        textKey(&OperationBL::getDefaultWareHouse, &OperationBL::setDefaultWareHouse);
    // Both language setters call cultureSetUp after storing, so the new language is applied at
    // once.
    k["locale.language"] = {[] { return Json(op().getLanguage()); },
                            [](const std::string& key, const Json& v) {
                              op().setLanguage(optionalText(key, v));
                              cultureSetUp();
                            }};
    k["locale.receiptLanguage"] = {[] { return Json(op().getReceiptLanguage()); },
                                   [](const std::string& key, const Json& v) {
                                     op().setReceiptLanguage(optionalText(key, v));
                                     cultureSetUp();
                                   }};
    k["locale.currency"] = {[] { return Json(op().getCurrencyCode()); }, {}};

    k["printer.isOrderPrintingPoint"] = {
        [] { return Json(op().isOrderPrintingPoint()); },
        [](const std::string& key, const Json& v) { op().setOrderPrintingPoint(flag(key, v)); }};
    // Of the printing options, only the order-printing point, store copy and company copy can be
    // set; these four are read-only.
    k["printer.isPrintOrderChangedItem"] = {[] { return Json(op().printOrderChangedItem()); }, {}};
    k["printer.isPrintOrder"] = {[] { return Json(op().isPrintOrder()); }, {}};
    k["printer.IsPrintBillChangedItem"] = {[] { return Json(op().printBillChangedItem()); }, {}};
    k["printer.isPrintBill"] = {[] { return Json(op().isPrintBill()); }, {}};
    k["printer.isPrintCardReceiptToStore"] = {[] { return Json(op().isPrintCardReceiptToStore()); },
                                              [](const std::string& key, const Json& v) {
                                                op().setPrintCardReceiptToStore(flag(key, v));
                                              }};
    // The customer always gets a card receipt; a value is accepted and nothing stored.
    k["printer.isPrintCardReceiptToCustomer"] = {
        [] { return Json(true); },
        [](const std::string& key, const Json& v) { (void)optionalFlag(key, v); }};
    k["printer.isPrintCardReceiptToCompany"] = {
        [] { return Json(op().isPrintCardReceiptToCompany()); },
        [](const std::string& key, const Json& v) {
          op().setPrintCardReceiptToCompany(flag(key, v));
        }};
    // The receipt and kitchen printers get the same seven keys, differing only in prefix and
    // member pointers.
    addPrinter(
        k, "printer.receipt.",
        {&OperationBL::getReceiptPrinterModel, &OperationBL::setReceiptPrinterModel,
         &OperationBL::getReceiptPrinterType, &OperationBL::getReceiptPrinterMacAddress,
         &OperationBL::setReceiptPrinterMacAddress, &OperationBL::getReceiptPrinterPort,
         &OperationBL::setReceiptPrinterPort, &OperationBL::getReceiptPrinterUsbPortSpeed,
         &OperationBL::setReceiptPrinterUsbPortSpeed, &OperationBL::getReceiptPrinterMaxChar});
    addPrinter(
        k, "printer.kitchen.",
        {&OperationBL::getKitchenPrinterModel, &OperationBL::setKitchenPrinterModel,
         &OperationBL::getKitchenPrinterType, &OperationBL::getKitchenPrinterMacAddress,
         &OperationBL::setKitchenPrinterMacAddress, &OperationBL::getKitchenPrinterPort,
         &OperationBL::setKitchenPrinterPort, &OperationBL::getKitchenPrinterUsbPortSpeed,
         &OperationBL::setKitchenPrinterUsbPortSpeed, &OperationBL::getKitchenPrinterMaxChar});

    // All kiosk settings go through textKey, so pager numbers, times and types are read and stored
    // as text.
    k["kiosk.pagerNumber.start"] =
        textKey(&OperationBL::getCoasterPagerRangeStart, &OperationBL::setCoasterPagerRangeStart);
    k["kiosk.pagerNumber.end"] =
        textKey(&OperationBL::getCoasterPagerRangeEnd, &OperationBL::setCoasterPagerRangeEnd);
    k["kiosk.pagerNumber.current"] =
        textKey(&OperationBL::getSelfOrderPagerNumber, &OperationBL::setSelfOrderPagerNumber);
    k["kiosk.tableCode"] =
        textKey(&OperationBL::getSelfOrderTableCode, &OperationBL::setSelfOrderTableCode);
    k["kiosk.returnTime"] = textKey(&OperationBL::getSelfOrderIntroReturnTime,
                                    &OperationBL::setSelfOrderIntroReturnTime);
    k["kiosk.returnPopupTime"] = textKey(&OperationBL::getSelfOrderIntroReturnPopupTime,
                                         &OperationBL::setSelfOrderIntroReturnPopupTime);
    k["kiosk.slideTime"] =
        textKey(&OperationBL::getSelfOrderIntroSlideTime, &OperationBL::setSelfOrderIntroSlideTime);
    k["kiosk.screen.type"] =
        textKey(&OperationBL::getSelfOrderDisplay1, &OperationBL::setSelfOrderDisplay1);
    k["kiosk.hall.type"] =
        textKey(&OperationBL::getSelfOrderDisplay2, &OperationBL::setSelfOrderDisplay2);
    k["kiosk.togo.type"] =
        textKey(&OperationBL::getSelfOrderDisplay3, &OperationBL::setSelfOrderDisplay3);
    k["kiosk.point.type"] =
        textKey(&OperationBL::getSelfOrderDisplay4, &OperationBL::setSelfOrderDisplay4);
    k["kiosk.sms.type"] =
        textKey(&OperationBL::getSelfOrderDisplay5, &OperationBL::setSelfOrderDisplay5);
    k["kiosk.adminPin"] =
        textKey(&OperationBL::getSelfOrderDisplay6, &OperationBL::setSelfOrderDisplay6);
    k["kiosk.supportedLanguage"] =
        textKey(&OperationBL::getSelfOrderDisplay7, &OperationBL::setSelfOrderDisplay7);
    // i runs from 1 to 14 to match the size of kioskImageKeys. Each lambda captures its own i by
    // value, so each key keeps its own image index.
    for (int i = 1; i <= 14; ++i) {
      k[kioskImageKeys()[static_cast<std::size_t>(i - 1)]] = {
          [i] { return Json(op().getSelfOrderImageUrl(i)); },
          [i](const std::string& key, const Json& v) {
            op().setSelfOrderImageUrl(i, optionalText(key, v));
          }};
    }

    k["webKassa.use"] = {
        [] { return Json(op().getUseWebKassa()); },
        [](const std::string& key, const Json& v) { op().setUseWebKassa(flag(key, v)); }};
    k["webKassa.autoRegistration"] = {[] { return Json(op().getUseWebKassaAutoRegistration()); },
                                      [](const std::string& key, const Json& v) {
                                        op().setWebKassaAutoRegistration(flag(key, v));
                                      }};
    // A flag switches tracing on or off; null leaves it as it is.
    k["system.debug"] = {[] { return Json(TraceBL::instance().use()); },
                         [](const std::string& key, const Json& v) {
                           if (auto on = optionalFlag(key, v)) TraceBL::instance().use(*on);
                         }};
    k["system.storage-dir"] = {[] { return Json(Device::documentsFolder()); }, {}};
    k["device.barcodeScannerMode"] = {
        [] { return Json(op().getBarcodeScannerMode()); },
        [](const std::string& key, const Json& v) { op().setBarcodeScannerMode(text(key, v)); }};
    k["device.barcodeScannerType"] = {
        [] { return Json(op().getBarcodeScannerType()); },
        [](const std::string& key, const Json& v) { op().setBarcodeScannerType(integer(key, v)); }};
    // Both have empty accessors, making them read-only. _get answers them before entry.get would
    // be called.
    k["device.isK9"] = {{}, {}};
    k["payments"] = {{}, {}};
    // isShowItemImage returns an optional; when it is unset the key reads as null.
    k["app.showItemImage"] = {
        [] {
          auto show = op().isShowItemImage();
          return show ? Json(*show) : Json();
        },
        [](const std::string& key, const Json& v) { op().setShowItemImage(flag(key, v)); }};
    // Always reads the same fixed text and has no setter.
    k["app.syncLastTime"] = {[] { return Json(""); }, {}};
    return keys;
  }();
  return *table;
}

}  // namespace

namespace {

// Maps group names to ordered key lists, built once on first call. The printer groups list five
// attributes, leaving portName and portSpeed out of group reads even though they are keys. The
// kiosk group adds the fourteen image keys after its text keys.
const std::map<std::string, std::vector<std::string>, std::less<>>& groups() {
  static const auto* table = [] {
    auto* g = new std::map<std::string, std::vector<std::string>, std::less<>>();
    auto printerKeys = [](const std::string& printer) {
      std::vector<std::string> keys;
      for (const char* attribute : {"model", "type", "typeCode", "printerBTAddress", "paperSize"})
        keys.push_back("printer." + printer + "." + attribute);
      return keys;
    };
    (*g)["store"] = {"store.name",
                     "store.businessRegistrationNumber",
                     "store.primaryAddress",
                     "store.detailAddress",
                     "store.zipCode",
                     "store.telNumber",
                     "store.ceoName",
                     "store.isTaxFree",
                     "store.taxPercent",
                     "webKassa.use",
                     "webKassa.autoRegistration",
                     "system.debug",
                     "store.aspServerUrl",
                     "store.loginId",
                     "device.barcodeScannerMode",
                     "device.barcodeScannerType",
                     "pos.storeTerminalName",
                     "pos.posType",
                     "locale.language",
                     "locale.receiptLanguage",
                     "locale.currency",
                     "pos.defaultWareHouse",
                     "store.inventoryType",
                     "pos.useAutoCashierIn"};
    (*g)["receiptPrinter"] = printerKeys("receipt");
    (*g)["kitchenPrinter"] = printerKeys("kitchen");
    // References into a std::map stay valid while later entries are added, so printer and kiosk
    // can be filled through these references.
    auto& printer = (*g)["printer"];
    printer = {"printer.isOrderPrintingPoint",
               "printer.isPrintOrderChangedItem",
               "printer.isPrintOrder",
               "printer.IsPrintBillChangedItem",
               "printer.isPrintBill",
               "printer.isPrintCardReceiptToStore",
               "printer.isPrintCardReceiptToCompany",
               "printer.isPrintCardReceiptToCustomer"};
    // The receipt and kitchen lists must be built before this line, because their keys are copied
    // into the printer group here.
    printer.insert(printer.end(), (*g)["receiptPrinter"].begin(), (*g)["receiptPrinter"].end());
    printer.insert(printer.end(), (*g)["kitchenPrinter"].begin(), (*g)["kitchenPrinter"].end());
    (*g)["payment"] = {"payments"};
    (*g)["application"] = {"app.showItemImage", "app.syncLastTime", "system.storage-dir",
                           "device.isK9"};
    auto& kiosk = (*g)["kiosk"];
    kiosk = {"kiosk.pagerNumber.start", "kiosk.pagerNumber.end",  "kiosk.pagerNumber.current",
             "kiosk.tableCode",         "kiosk.returnTime",       "kiosk.returnPopupTime",
             "kiosk.slideTime",         "kiosk.screen.type",      "kiosk.hall.type",
             "kiosk.togo.type",         "kiosk.point.type",       "kiosk.sms.type",
             "kiosk.adminPin",          "kiosk.supportedLanguage"};
    kiosk.insert(kiosk.end(), kioskImageKeys().begin(), kioskImageKeys().end());
    auto& all = (*g)["all"];
    // "all" is filled last, from groups that are already complete. The printer group already
    // includes both printer lists, so each printer key appears once in "all".
    for (const char* name : {"store", "printer", "payment", "application", "kiosk"}) {
      all.insert(all.end(), (*g)[name].begin(), (*g)[name].end());
    }
    return g;
  }();
  return *table;
}

// Lookup is by exact name; an unknown name throws ApiException 400.
const Key& keyOf(std::string_view key) {
  auto found = keyTable().find(key);
  if (found == keyTable().end()) throw ApiException(400, "No key: " + std::string(key));
  return found->second;
}

}  // namespace

// Replaceable hooks, created on first call. By default paymentMethods yields an empty list and
// initPrinter does nothing; callers can swap them through the returned reference.
Settings::Neighbours& Settings::neighbours() {
  static auto* neighbours = new Neighbours{
      .paymentMethods = []() -> asio::awaitable<Json> { co_return Json::array(); },
      .initPrinter = [] {},
  };
  return *neighbours;
}

// Each call returns a copy of the same shared pointer, made on the first call.
std::shared_ptr<Settings> Settings::instance() {
  static auto* settings = new std::shared_ptr<Settings>(std::make_shared<Settings>());
  return *settings;
}

// A missing params, or one that is not an object, gives null for every entry, so "get" then reads
// nothing and "set" changes nothing. An unknown method throws 501.
Domain::Answer Settings::invoke(const std::string& method, const Json& params) {
  auto entry = [&params](const char* name) {
    return params.is_object() && params.contains(name) ? params[name] : Json();
  };
  if (method == "get") return get(entry("group"), entry("keys"), entry("key"));
  if (method == "set") return set(params);
  if (method == "langCode") return langCode();
  throw ApiException(501, "Not implemented");
}

// Names come out in the map's sorted order and include device.isK9 and payments.
std::vector<std::string> Settings::allKeys() {
  std::vector<std::string> keys;
  for (const auto& [name, key] : keyTable()) keys.push_back(name);
  return keys;
}

// An unknown group throws ApiException 404; a copy of the list is returned.
std::vector<std::string> Settings::groupKeys(const std::string& group) {
  auto found = groups().find(group);
  if (found == groups().end()) throw ApiException(404, "group (" + group + ") not found");
  return found->second;
}

asio::awaitable<Json> Settings::get(Json group, Json keys, Json key) {
  std::vector<std::string> wanted;
  if (!keys.is_null()) {
    if (!keys.is_array()) throw std::invalid_argument("keys must be a list of texts");
    for (const auto& one : keys) {
      if (!one.is_string()) throw std::invalid_argument("keys must be a list of texts");
      wanted.push_back(one.get<std::string>());
    }
  }
  if (!key.is_null()) {
    if (!key.is_string()) throw std::invalid_argument("key must be a text");
    wanted.push_back(key.get<std::string>());
  }
  if (!group.is_null()) {
    if (!group.is_string()) throw std::invalid_argument("group must be a text");
    auto members = groupKeys(group.get<std::string>());
    wanted.insert(wanted.end(), members.begin(), members.end());
  }
  Json answer = Json::object();
  // A name given twice is read twice but keeps one entry in the answer. An unknown name throws
  // from keyOf partway through the loop, so no partial answer is returned.
  for (const auto& name : wanted) {
    Json value = co_await _get(name);
    answer[name] = std::move(value);
  }
  co_return bizResponse(200, "success", std::move(answer));
}

// keyOf runs first, so an unknown name is rejected even before the special cases below.
asio::awaitable<Json> Settings::_get(std::string key) {
  const Key& entry = keyOf(key);
  // device.isK9 wraps the awaited Device::isK9 result with Pelmo::successful, unlike table values,
  // which are returned bare.
  if (key == "device.isK9") {
    Json answer = co_await Device::isK9();
    co_return Pelmo::successful(answer);
  }
  if (key == "payments") {
    // The hook's coroutine is created and then moved into co_await, because an asio awaitable
    // cannot be copied. Its result is returned as it is.
    auto methods = neighbours().paymentMethods();
    co_return co_await std::move(methods);
  }
  co_return entry.get();
}

// A read-only key gets the same "No key" 400 as an unknown one.
void Settings::_set(const std::string& key, const Json& value) {
  const Key& entry = keyOf(key);
  if (!entry.set) throw ApiException(400, "No key: " + key);
  entry.set(key, value);
}

// Null values are accepted and store nothing. Each pair is stored as it is reached, so when one
// throws, the pairs already stored stay changed.
asio::awaitable<Json> Settings::set(Json values) {
  if (!values.is_null() && !values.is_object()) {
    throw std::invalid_argument("settings.set takes a map of keys and values");
  }
  if (values.is_object()) {
    for (const auto& [key, value] : values.items()) _set(key, value);
  }
  co_return bizResponse(200, "success");
}

// Wraps the language maps in the same success response used by get and set.
Json Settings::langCode() {
  return bizResponse(200, "success", getLangMapList());
}

// Builds one map per language, each keyed by a term's userInput. Terms with no userInput or an
// empty one are skipped, and a missing translation becomes empty text. When two terms share a
// userInput, the later one overwrites the earlier in all four maps.
Json Settings::getLangMapList() {
  Json en = Json::object(), ko = Json::object(), ru = Json::object(), kk = Json::object();
  for (const auto& term : BasBL::instance().getI18NTermList()) {
    if (!term.userInput || term.userInput->empty()) continue;
    const std::string& key = *term.userInput;
    en[key] = term.english.value_or("");
    ko[key] = term.korean.value_or("");
    ru[key] = term.russian.value_or("");
    kk[key] = term.kazakhstan.value_or("");
  }
  // en.size() counts distinct userInput keys, which is the same number for every language map.
  Log::d("Settings", "Languages loaded: " + std::to_string(en.size()));
  return Json{
      {"en", std::move(en)}, {"ko", std::move(ko)}, {"ru", std::move(ru)}, {"kk", std::move(kk)}};
}

}  // namespace pelmo
