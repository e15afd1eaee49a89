// The engine domain "item": the kiosk's menu, option and picture commands, and the
// back-office item editing and lookups.
//
// Reads the catalogue through ItemBL; writes items and item groups on the back office
// (CatalogServer) first and changes the local tables only after the server accepted, so a
// refused call leaves them as they were. Pictures come from the object store (ImageStore)
// into the local image folder, through a temporary file and a rename. Object keys and
// picture file names are checked before anything touches disk or network (ImageKey).
//
// Menu, option and lookup commands answer at once; the picture and editing commands later.
// Errors: ApiException with the code and message of the command, 500 with the error's text
// for a parameter of the wrong kind, a malformed menu button and any other failure; every
// command fails while no POS database is open. Holds no state. Engine thread only.
#pragma once

#include <asio.hpp>
#include <optional>
#include <string>

#include "Database/Entity/Item.h"
#include "pelmo/Domain.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo::item {

class Item : public Domain, public Utils {
 public:
  Answer invoke(const std::string& method, const Json& params) override;

  // The item map of one item: "itemId", "groupId", "name", "price", "barcode",
  // "taxApplied", "imageUri", "isRecommended", "hasItemOptions", "soldOut".
  static Json _itemToMap(const entity::Item& item);

 private:
  static Json listGroups(const Json& params);
  static Json listItems(const Json& params);
  static Json listRecentlyUsedItems(const Json& params);
  static Json getItem(const Json& params);
  static Json menuGroupList();
  static Json menuItemList(const Json& params);
  static Json itemOptionGroupList(const Json& params);
  static Json itemOptionItemList(const Json& params);

  static asio::awaitable<Json> downloadImage(Json params);
  static asio::awaitable<Json> saveItem(Json params);
  static asio::awaitable<Json> deleteItem(Json params);
  static asio::awaitable<Json> updateItemGroup(Json params);
  static asio::awaitable<Json> deleteItemGroup(Json params);

  static asio::awaitable<entity::Item> attachPicture(entity::Item item, std::string storeId,
                                                     std::string fileName, std::string bytes);
  static asio::awaitable<void> _writeFile(std::string path, std::string bytes);
  static asio::awaitable<std::string> _uploadImage(std::string storeId, std::string itemId,
                                                   std::string fileName, std::string bytes);
  static asio::awaitable<void> _deleteImage(std::optional<std::string> address);
};

}  // namespace pelmo::item
