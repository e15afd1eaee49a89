// The engine domain "inventory": the store's stock documents kept by the back office
// (acceptances, write-offs, stock-taking revisions), its suppliers, item balances and the
// item list for inventory work, plus the local list of the store's places.
//
// Every command but "listStorePlace" reads its parameters, fills the defaults (date range
// from the engine's clock, document type, paging), makes one back-office call through the
// server client and answers 200 "success" with the client's result map, whatever result
// code the back office gave. Errors: 404 "items_empty" and 400 "name_empty" before any call;
// 501 "Not implemented" for an unknown method; a parameter of the wrong kind and a failed
// call reach the facade, which answers 500 with the error's text. Holds no state. Engine
// thread only.
#pragma once

#include <string>
#include <vector>

#include "Database/Entity/StorePlace.h"
#include "pelmo/Domain.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo::inventory {

class Inventory : public Domain, public Utils {
 public:
  Answer invoke(const std::string& method, const Json& params) override;

  // {"storePlaceId", "placeType", "isDefault", "placeName", "placeShortName", "placeDesc"}.
  static Json _storePlaceToMap(const entity::StorePlace& place);
  static Json _storePlacesToMap(const std::vector<entity::StorePlace>& places);
};

}  // namespace pelmo::inventory
