/*
 * Serves the engine's item commands. invoke finds the method name in a table of immediate
 * handlers, which answer from the local database, or in a table of coroutine handlers, which call
 * the catalog server and write locally only after it accepts. Parameters arrive as one JSON map
 * and are read by helpers that treat a missing or null key as absent and throw
 * std::invalid_argument on a value of the wrong kind. Item maps come from itemMap with one TaxFlag
 * per answer. A saved item's picture is uploaded only after the item has a server id, because the
 * picture's object key contains that id.
 */
#include "item/Item.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include "Database/BusinessLogic/ItemBL.h"
#include "Database/BusinessLogic/OperationBL.h"
#include "Database/Dao/ItemDao.h"
#include "Database/Dao/ItemGroupDao.h"
#include "Database/DatabaseSlots.h"
#include "Engine.h"
#include "Util/Common.h"
#include "Util/Log.h"
#include "Util/ProcessValues.h"
#include "Util/Security.h"
#include "grpc/GRpcException.h"
#include "item/ImageKey.h"
#include "item/ItemServices.h"
#include "item/PictureFile.h"
#include "pelmo/ApiException.h"
#include "pelmo/PeerJson.h"

// g++ 12 reports the frames of some of the coroutines below as freed by a mismatched
// delete; asio allocates and frees them through one pair of its own operators, so the
// report is false.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace pelmo::item {
namespace {

// Log tag of this file's messages.
constexpr const char* kTag = "Item";
constexpr const char* kSuccess = "success";
// Unit given to new items, and to any saved item whose itemUnit is missing.
constexpr const char* kDefaultUnit = "796";
// Both link codes are 20 characters long. A marked item is recognised only by the prefix "01", as
// in saveItem.
const std::string kPlainLinkCode(20, '0');
const std::string kMarkedLinkCode = "01" + std::string(18, '0');

// --- Parameters: a value of the wrong kind fails the command with the reason.

const Json& emptyMap() {
  // A static object, so mapOf can return a reference for null parameters that stays valid.
  static const Json map = Json::object();
  return map;
}

// Null parameters count as an empty map, so every key reads as absent. Any other value that is not
// a map fails the command.
const Json& mapOf(const Json& params) {
  if (params.is_null()) return emptyMap();
  if (!params.is_object()) throw std::invalid_argument("The parameters must be a map");
  return params;
}

// Returns null both for a missing key and for a key whose value is JSON null, so callers treat the
// two alike.
const Json* entryOf(const Json& params, const char* key) {
  const Json& map = mapOf(params);
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return nullptr;
  return &*found;
}

// Returns no value when the key is absent. A number or a flag under a text key throws rather than
// being converted.
std::optional<std::string> textParam(const Json& params, const char* key) {
  const Json* value = entryOf(params, key);
  if (!value) return std::nullopt;
  if (!value->is_string())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a text");
  return value->get<std::string>();
}

std::optional<bool> flagParam(const Json& params, const char* key) {
  const Json* value = entryOf(params, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean())
    throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be a flag");
  return value->get<bool>();
}

// A number, or a text that is one number; anything else counts as no price.
std::optional<double> priceParam(const Json& params) {
  const Json* value = entryOf(params, "price");
  if (!value) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const std::string&>();
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(number))
    return std::nullopt;
  return number;
}

// Bytes as the bridge carries them: a binary value or a list of byte values.
std::optional<std::string> bytesParam(const Json& params, const char* key) {
  const Json* value = entryOf(params, key);
  if (!value) return std::nullopt;
  if (value->is_binary()) {
    const auto& binary = value->get_binary();
    return std::string(binary.begin(), binary.end());
  }
  if (value->is_array()) {
    std::string bytes;
    bytes.reserve(value->size());
    for (const Json& byte : *value) {
      if (!byte.is_number_integer() || byte.get<std::int64_t>() < 0 ||
          byte.get<std::int64_t>() > 255)
        throw std::invalid_argument(std::string("Parameter \"") + key +
                                    "\" must hold byte values 0 to 255");
      bytes.push_back(static_cast<char>(byte.get<int>()));
    }
    return bytes;
  }
  throw std::invalid_argument(std::string("Parameter \"") + key + "\" must be bytes");
}

// True for the empty text and for text made only of whitespace.
bool blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

template <class T>
Json valueOrNull(const std::optional<T>& field) {
  return field ? Json(*field) : Json(nullptr);
}

// The standard answer with code 200; the content defaults to null.
Json success(Json content = nullptr) {
  return Utils::bizResponse(200, kSuccess, std::move(content));
}

// --- Server calls: a refusal becomes "GRPC Error: ..." and nothing local is written.

[[noreturn]] void rethrowServerError(const GRpcException& error) {
  throw ApiException(500, "GRPC Error: " + std::string(error.what()));
}

// A server refusal becomes a 500 "GRPC Error: ..." answer. An empty id also fails the call, so
// callers never store an item or group without an id.
asio::awaitable<std::string> answeredId(asio::awaitable<std::string> call) {
  std::string id;
  try {
    id = co_await std::move(call);
  } catch (const GRpcException& error) {
    rethrowServerError(error);
  }
  if (id.empty()) throw ApiException(500, "GRPC Error: the server answered no id");
  co_return id;
}

// Like answeredId, but for calls that answer nothing.
asio::awaitable<void> accepted(asio::awaitable<void> call) {
  try {
    co_await std::move(call);
  } catch (const GRpcException& error) {
    rethrowServerError(error);
  }
}

// The tax flag of every item map of one answer.
class TaxFlag {
 public:
  // In the regions "KZ" and "DEV_KZ", every item of one answer gets the same flag: "0" when the
  // store is tax free, "2" otherwise. The setting is read once, when the flag object is built. In
  // other regions each item's own applyTax0Yn is used, or null if it has none.
  TaxFlag() {
    if (serverRegion == "KZ" || serverRegion == "DEV_KZ")
      fixed_ = OperationBL::instance().getIsTaxFree() ? "0" : "2";
  }
  Json of(const entity::Item& item) const {
    return fixed_ ? Json(*fixed_) : valueOrNull(item.applyTax0Yn);
  }

 private:
  std::optional<std::string> fixed_;
};

// Every key is always present, with null for a field the item lacks. hasItemOptions asks the
// database once per item, using "" for an item without an id.
Json itemMap(const entity::Item& item, const TaxFlag& tax) {
  Json map = Json::object();
  map["itemId"] = valueOrNull(item.itemId);
  map["groupId"] = valueOrNull(item.itemGroupId);
  map["name"] = valueOrNull(item.itemName);
  map["price"] = valueOrNull(item.sellingPrice);
  map["barcode"] = valueOrNull(item.barcode);
  map["taxApplied"] = tax.of(item);
  map["imageUri"] = valueOrNull(item.imageUrl);
  map["isRecommended"] = valueOrNull(item.recommendedItemYn);
  map["hasItemOptions"] = ItemBL::instance().hasItemOptions(item.itemId.value_or(""));
  map["soldOut"] = valueOrNull(item.soldOutYn);
  return map;
}

// One TaxFlag serves the whole list, so the tax setting is read once per answer.
Json _itemsToMap(const std::vector<entity::Item>& items) {
  const TaxFlag tax;
  Json list = Json::array();
  for (const auto& item : items) list.push_back(itemMap(item, tax));
  return list;
}

// The JSON object of a menu button's DAT; none or empty is the empty object.
Json menuData(const std::optional<std::string>& data) {
  // A DAT that does not parse, or that parses to something other than an object, throws and fails
  // the whole menu list.
  if (!data || data->empty()) return Json::object();
  Json parsed = parsePeerJson(*data);
  if (parsed.is_discarded()) throw std::invalid_argument("A menu button's DAT is not JSON");
  if (!parsed.is_object()) throw std::invalid_argument("A menu button's DAT is not a JSON object");
  return parsed;
}

// A missing key gives null, so each button map always has its three DAT keys.
Json entryOr(const Json& map, const char* key) {
  auto found = map.find(key);
  return found == map.end() ? Json(nullptr) : *found;
}

// Defaults of an item made by saveItem. The id is left unset until the server answers with one.
entity::Item newItem() {
  entity::Item item;
  item.operationTypeCode = "0";
  item.saleTypeCode = "X";
  item.priceTypeCode = "L";
  item.cost = 0;
  item.sellingPrice = 0;
  item.applyTax0Yn = "0";
  item.applyTax1Yn = "0";
  item.applyTax2Yn = "0";
  item.applyDiscountYn = false;
  item.hidingYn = false;
  item.kitchenPrinterOutputYn = true;
  item.optionUseTypeCode = "N";
  item.recommendedItemYn = false;
  item.packingPossibleYn = false;
  item.onlineSaleYn = false;
  item.soldOutYn = false;
  item.linkCode = kPlainLinkCode;
  item.itemUnit = kDefaultUnit;
  item.marginPercent = 0;
  item.isUseInventory = true;
  item.unitCount = 1;
  item.synchronizedYn = false;
  item.stateCode = "00";
  return item;
}

using Immediate = Json (*)(const Json&);
using Later = asio::awaitable<Json> (*)(Json);

}  // namespace

// Builds its own TaxFlag, so each call reads the tax setting again. List answers share one flag
// through _itemsToMap.
Json Item::_itemToMap(const entity::Item& item) {
  return itemMap(item, TaxFlag());
}

Domain::Answer Item::invoke(const std::string& method, const Json& params) {
  // Synchronous handlers that only read the local database. The lambda adapts menuGroupList, which
  // takes no parameters, to the common pointer type.
  static const std::map<std::string, Immediate, std::less<>> immediate = {
      {"listGroups", &Item::listGroups},
      {"listItems", &Item::listItems},
      {"listRecentlyUsedItems", &Item::listRecentlyUsedItems},
      {"getItem", &Item::getItem},
      {"menuGroupList", [](const Json&) { return Item::menuGroupList(); }},
      {"menuItemList", &Item::menuItemList},
      {"itemOptionGroupList", &Item::itemOptionGroupList},
      {"itemOptionItemList", &Item::itemOptionItemList},
  };
  // Coroutine handlers that call a server before writing locally.
  static const std::map<std::string, Later, std::less<>> later = {
      {"updateItemGroup", &Item::updateItemGroup}, {"deleteItemGroup", &Item::deleteItemGroup},
      {"downloadImage", &Item::downloadImage},     {"saveItem", &Item::saveItem},
      {"deleteItem", &Item::deleteItem},
  };
  const auto now = immediate.find(method);
  const auto pending = later.find(method);
  // An unknown name is answered with 501 before the database or the parameters are checked.
  if (now == immediate.end() && pending == later.end()) throw ApiException(501, "Not implemented");
  // Fails every command, pictures included, before the engine is set up.
  posDatabaseSlot.get();
  // Parameters that are not a map, or null, fail here, even for commands that read no parameters.
  mapOf(params);
  if (now != immediate.end()) return now->second(params);
  return pending->second(params);
}

// --- Lookups

Json Item::listGroups(const Json& params) {
  // Without isRecommended, the absent flag is passed on to the group query as is.
  const auto recommended = flagParam(params, "isRecommended");
  Json list = Json::array();
  for (const auto& group :
       ItemBL::instance().getItemGroupList(BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL, recommended)) {
    Json entry = Json::object();
    entry["id"] = valueOrNull(group.itemGroupId);
    entry["name"] = valueOrNull(group.itemGroupName);
    list.push_back(std::move(entry));
  }
  return success(std::move(list));
}

// With a barcode and no group or name, the answer holds only the barcode matches. Otherwise the
// barcode matches, if any, come first and the name matches follow; a missing name searches with
// "".
Json Item::listItems(const Json& params) {
  const auto groupId = textParam(params, "groupId");
  const auto barcode = textParam(params, "barcode");
  const auto name = textParam(params, "name");
  const bool recommended = flagParam(params, "isRecommended").value_or(false);
  auto& bl = ItemBL::instance();
  std::vector<entity::Item> items;
  if (barcode) {
    items = bl.getItemListByBarcode(*barcode, recommended);
    if ((!groupId || groupId->empty()) && (!name || name->empty()))
      return success(_itemsToMap(items));
  }
  auto byName = bl.getItemListByName(groupId, name.value_or(""), recommended);
  items.insert(items.end(), byName.begin(), byName.end());
  return success(_itemsToMap(items));
}

Json Item::listRecentlyUsedItems(const Json& params) {
  // Adds the asked item when it is not already in the recent list. Then, if no listed item has
  // sale type "C", it appends the item getCatItem returns, if any.
  const auto itemId = textParam(params, "itemId");
  auto& bl = ItemBL::instance();
  auto items = bl.getItemListRecentlyUsedList();
  auto holds = [&](auto test) { return std::any_of(items.begin(), items.end(), test); };
  if (itemId && !holds([&](const entity::Item& item) { return item.itemId == itemId; })) {
    if (auto item = bl.getItemById(*itemId)) items.push_back(std::move(*item));
  }
  if (!holds([](const entity::Item& item) { return item.saleTypeCode == "C"; })) {
    if (auto cat = bl.getCatItem(BaseBL_OPR_TP_CD::OPERATION_TYPE_SELL))
      items.push_back(std::move(*cat));
  }
  return success(_itemsToMap(items));
}

Json Item::getItem(const Json& params) {
  // When both are given, itemId wins and the barcode is not read.
  const auto itemId = textParam(params, "itemId");
  const auto barcode = textParam(params, "barcode");
  auto& bl = ItemBL::instance();
  std::optional<entity::Item> item;
  if (itemId)
    item = bl.getItemById(*itemId);
  else if (barcode)
    item = bl.getItemByBarcode(*barcode);
  else
    throw ApiException(400, "Missing parameters");
  if (!item) throw ApiException(404, "Item not found");
  return success(_itemToMap(*item));
}

// --- Kiosk menu and options

Json Item::menuGroupList() {
  Json list = Json::array();
  for (const auto& group : ItemBL::instance().getMenuGroupList()) {
    Json entry = Json::object();
    entry["menuGroupId"] = valueOrNull(group.menuGroupId);
    entry["menuGroupName"] = valueOrNull(group.menuGroupName);
    // "sno" carries the group's locationX.
    entry["sno"] = valueOrNull(group.locationX);
    list.push_back(std::move(entry));
  }
  return success(std::move(list));
}

Json Item::menuItemList(const Json& params) {
  // Without menuGroupId, the buttons of all groups are listed.
  const auto menuGroupId = textParam(params, "menuGroupId");
  auto& bl = ItemBL::instance();
  const auto buttons =
      menuGroupId ? bl.getMenuItemListByMenuGroupId(*menuGroupId) : bl.getMenuItemListAll();
  const TaxFlag tax;
  Json list = Json::array();
  for (const auto& button : buttons) {
    const Json data = menuData(button.data);
    // A button without an item id shows no item, as one whose item is gone.
    const auto item = button.itemId ? button.getItem() : std::nullopt;
    Json entry = Json::object();
    entry["menuId"] = valueOrNull(button.menuItemId);
    entry["menuGroupId"] = valueOrNull(button.menuGroupId);
    entry["sno"] = valueOrNull(button.locationX);
    entry["imageUrl"] = entryOr(data, "imageUrl");
    entry["imageOverlayUrl"] = entryOr(data, "imageOverlayUrl");
    entry["data"] = entryOr(data, "data");
    entry["item"] = item ? itemMap(*item, tax) : Json::object();
    list.push_back(std::move(entry));
  }
  return success(std::move(list));
}

Json Item::itemOptionGroupList(const Json& params) {
  const auto id = textParam(params, "id");
  // A missing or empty id gets an answer with code -1 instead of an exception.
  if (!id || id->empty()) return bizResponse(-1, "id is Empty");
  Json list = Json::array();
  for (const auto& group : ItemBL::instance().findOptionGroup(*id)) {
    Json entry = Json::object();
    entry["optionGroupId"] = valueOrNull(group.optionGroupId);
    entry["optionGroupName"] = valueOrNull(group.optionGroupName);
    entry["requiredYn"] = valueOrNull(group.requiredYn);
    entry["selectionCount"] = valueOrNull(group.selectionCount);
    list.push_back(std::move(entry));
  }
  Json content = Json::object();
  content["list"] = std::move(list);
  return success(std::move(content));
}

Json Item::itemOptionItemList(const Json& params) {
  const auto optionGroupId = textParam(params, "optionGroupId").value_or("");
  auto& bl = ItemBL::instance();
  const TaxFlag tax;
  Json list = Json::array();
  for (const auto& option : bl.getOptionEntityList(optionGroupId)) {
    Json entry = Json::object();
    entry["itemId"] = valueOrNull(option.itemId);
    entry["optionGroupId"] = valueOrNull(option.optionGroupId);
    entry["optionEntityId"] = valueOrNull(option.optionEntityId);
    entry["serialNumber"] = valueOrNull(option.optionEntitySerialNumber);
    // The item's keys overwrite same-named keys of the entry, such as itemId. An option whose item
    // is not found keeps only its four keys.
    if (option.itemId) {
      if (const auto item = bl.getItemById(*option.itemId)) {
        Json map = itemMap(*item, tax);
        for (auto& [key, value] : map.items()) entry[key] = std::move(value);
      }
    }
    list.push_back(std::move(entry));
  }
  Json content = Json::object();
  content["list"] = std::move(list);
  return success(std::move(content));
}

// --- Pictures

asio::awaitable<Json> Item::downloadImage(Json params) {
  const auto key = textParam(params, "key");
  // A missing key is a client error; an invalid key is turned away below before any disk or server
  // access.
  if (!key) throw ApiException(400, "Key is missing");
  // Without the storage folder the image folder would be one at the root of the disk.
  if (storageFolder.empty()) throw std::logic_error("The storage folder is not set");
  const auto local = ImageKey::localPath(Common::imageDir(), *key);
  if (!local) throw ApiException(400, "Invalid key");
  // Copied because the lambda below captures it by value and runs off the engine thread.
  const std::string path = *local;

  auto hashLocal = [path] { return Security::md5File(path); };
  // Hashing reads the whole file, so it runs outside the engine thread. The digest is passed to
  // the store together with the key.
  const std::optional<std::string> md5 = co_await offload(std::move(hashLocal));
  const auto store = imageStore();
  const std::optional<std::string> bytes = co_await store->downloadImage(*key, md5);
  // An empty answer is logged as not modified or not found. The local file then decides between a
  // 200 "Not modified" answer and a 404.
  if (bytes) {
    co_await _writeFile(path, *bytes);
    Log::i(kTag, "downloadImage: " + *key + " downloaded");
    Json content = Json::object();
    content["path"] = path;
    co_return bizResponse(200, "Downloaded", std::move(content));
  }
  Log::i(kTag, "downloadImage: " + *key + " not modified or not found");
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) throw ApiException(404, "Not found");
  Json content = Json::object();
  content["path"] = path;
  co_return bizResponse(200, "Not modified", std::move(content));
}

// The new picture replaces the old one whole: a reader never sees half a file, and a
// failed write leaves the old picture.
asio::awaitable<void> Item::_writeFile(std::string path, std::string bytes) {
  // The lambda owns the path and the bytes, so they stay valid while the write runs elsewhere.
  auto write = [path = std::move(path), bytes = std::move(bytes)] {
    PictureFile::replace(path, bytes);
  };
  co_await offload(std::move(write));
}

asio::awaitable<std::string> Item::_uploadImage(std::string storeId, std::string itemId,
                                                 std::string fileName, std::string bytes) {
  // For example, store "S1", item "I9" and file "a.png" give "S1/I9_a.png". An empty store id
  // makes the key start with "/", which is refused as invalid.
  std::string key = storeId + "/" + itemId + "_" + fileName;
  if (!ImageKey::isValidKey(key)) throw ApiException(400, "Invalid key");
  const auto server = catalogServer();
  try {
    co_await server->uploadImage(key, std::move(fileName), std::move(bytes));
  } catch (const GRpcException& error) {
    throw ApiException(500, "uploadImage: " + std::string(error.what()));
  }
  co_return key;
}

asio::awaitable<void> Item::_deleteImage(std::optional<std::string> address) {
  // Empty addresses and web URLs are not object keys, so nothing is deleted for them.
  if (!address || address->empty() || address->starts_with("http://") ||
      address->starts_with("https://"))
    co_return;
  const auto server = catalogServer();
  try {
    co_await server->deleteImage(*address);
  } catch (const GRpcException& error) {
    // A failed delete is only logged, so the save or delete that called this goes on.
    Log::e(kTag, "deleteImage: " + std::string(error.what()));
  }
}

// --- Back-office editing

// Uploads the picture of a saved item and saves the item again with the picture's key.
asio::awaitable<entity::Item> Item::attachPicture(entity::Item item, std::string storeId,
                                                  std::string fileName, std::string bytes) {
  const std::string itemId = item.itemId.value_or("");
  // The key holds the item id, so this runs only after the item has been saved and has its final
  // id.
  std::string key = co_await _uploadImage(storeId, itemId, std::move(fileName), std::move(bytes));
  item.imageUrl = std::move(key);
  item.updateTime();
  const std::string resavedId = co_await answeredId(catalogServer()->saveItem(item, storeId));
  // The local row is updated only after the server accepted the second save.
  BaseBL::itemDao().updateOne(item);
  co_return item;
}

asio::awaitable<Json> Item::saveItem(Json params) {
  // Every parameter is read before any call, so a value of the wrong kind fails the command before
  // anything is sent or written.
  const auto itemId = textParam(params, "itemId");
  const auto groupId = textParam(params, "groupId");
  const auto name = textParam(params, "name");
  const auto barcode = textParam(params, "barcode");
  const auto imageUri = textParam(params, "imageUri");
  const auto itemUnit = textParam(params, "itemUnit");
  const auto imageFilename = textParam(params, "imageFilename");
  const auto price = priceParam(params);
  const auto isRecommended = flagParam(params, "isRecommended");
  const auto isMarking = flagParam(params, "isMarking");
  const bool deleteImage = flagParam(params, "deleteImage").value_or(false);
  const auto imageData = bytesParam(params, "imageData");
  const bool uploads = imageFilename && imageData;
  // The file name becomes part of an object key: refused before any server call.
  if (uploads && !ImageKey::isValidFileName(*imageFilename))
    throw ApiException(400, "Invalid imageFilename");

  auto& bl = ItemBL::instance();
  const std::string storeId = OperationBL::instance().getStoreId();
  // For an existing item the duplicate check excludes the item itself, so resaving its own barcode
  // passes. A blank barcode is never checked.
  const std::optional<entity::Item> found = itemId ? bl.getItemById(*itemId) : std::nullopt;
  if (barcode && !blank(*barcode) &&
      !bl.getItemListWithBarcode(*barcode, found ? found->itemId : std::nullopt).empty())
    throw ApiException(500, "Duplicate barcode");

  // A given itemId that is not found locally starts a new item. Fields are overwritten only when
  // their parameter is present.
  entity::Item item = found ? *found : newItem();
  if (groupId) item.itemGroupId = groupId;
  if (name) item.itemName = name;
  if (price) item.sellingPrice = price;
  if (barcode) item.barcode = barcode;
  if (imageUri) item.imageUrl = imageUri;
  if (isRecommended) item.recommendedItemYn = isRecommended;
  // Unlike the fields above, the unit is always written: a missing itemUnit gives the default
  // unit.
  item.itemUnit = itemUnit.value_or(kDefaultUnit);
  // Without isMarking, the item stays marked if its link code starts with "01". A new item
  // therefore stays plain.
  const bool marked = isMarking.value_or(item.linkCode && item.linkCode->starts_with("01"));
  item.linkCode = marked ? kMarkedLinkCode : kPlainLinkCode;

  // The old picture is deleted on the server before the save, and the address is cleared so the
  // saved item no longer points to it.
  if (deleteImage) {
    const std::optional<std::string> picture = item.imageUrl;
    co_await _deleteImage(picture);
    item.imageUrl = "";
  }

  const auto server = catalogServer();
  item.updateTime();
  // The local database is written only after the server answered an id. A new item takes the
  // server's id, while an existing one keeps its own.
  const std::string serverId = co_await answeredId(server->saveItem(item, storeId));
  if (found) {
    BaseBL::itemDao().updateOne(item);
  } else {
    item.itemId = serverId;
    BaseBL::itemDao().insertOne(item);
  }

  // Upload needs both imageFilename and imageData; the item is then saved a second time with the
  // picture's key.
  if (uploads) item = co_await attachPicture(std::move(item), storeId, *imageFilename, *imageData);
  co_return success(item.toJson());
}

asio::awaitable<Json> Item::deleteItem(Json params) {
  const auto itemId = textParam(params, "itemId");
  if (!itemId) throw ApiException(400, "Missing parameters");
  const auto item = ItemBL::instance().getItemById(*itemId);
  if (!item) throw ApiException(404, "Item not found");
  // The picture goes first, and its failure is only logged. The local row is deleted only after
  // the server accepted the item's deletion.
  co_await _deleteImage(item->imageUrl);
  const auto server = catalogServer();
  co_await accepted(server->deleteItem(*item, OperationBL::instance().getStoreId()));
  BaseBL::itemDao().deleteOne(*item);
  co_return success(Json::object());
}

asio::awaitable<Json> Item::updateItemGroup(Json params) {
  const auto itemGroupId = textParam(params, "itemGroupId");
  const auto itemGroupName = textParam(params, "itemGroupName");
  entity::ItemGroup group;
  // A group found locally is taken whole; the given fields then overwrite it, and the type,
  // operation and hiding fields are always reset.
  if (itemGroupId)
    if (auto found = ItemBL::instance().getItemGroupById(*itemGroupId)) group = std::move(*found);
  if (itemGroupId) group.itemGroupId = itemGroupId;
  if (itemGroupName) group.itemGroupName = itemGroupName;
  group.itemGroupTypeCode = "S";
  group.operationTypeCode = "0";
  group.hidingYn = false;
  group.updateTime();
  const auto server = catalogServer();
  const std::string serverId =
      co_await answeredId(server->saveItemGroup(group, OperationBL::instance().getStoreId()));
  // Without an itemGroupId the server's id becomes the new group's id and the group is inserted.
  // With one, the local row is updated.
  if (!group.itemGroupId) {
    group.itemGroupId = serverId;
    BaseBL::itemGroupDao().insertOne(group);
  } else {
    BaseBL::itemGroupDao().updateOne(group);
  }
  co_return success(group.toJson());
}

asio::awaitable<Json> Item::deleteItemGroup(Json params) {
  const auto itemGroupId = textParam(params, "itemGroupId");
  entity::ItemGroup group;
  if (itemGroupId)
    if (auto found = ItemBL::instance().getItemGroupById(*itemGroupId)) group = std::move(*found);
  const auto server = catalogServer();
  co_await accepted(server->deleteItemGroup(group, OperationBL::instance().getStoreId()));
  // Only a group found locally has an id, so only such a group is deleted locally.
  if (group.itemGroupId) BaseBL::itemGroupDao().deleteOne(group);
  co_return success(Json::object());
}

}  // namespace pelmo::item
