// One cart line as the kiosk app hands it to the order commands: the keys of one map of
// the command's "cart" list, with its option lines nested under "option".
//
// Reading is strict about kinds and lenient about numbers: a text key must hold a text, a
// serial or "menuPaymentYn" an integer, a flag a boolean and "option" a list of maps (null
// passes everywhere and leaves the field unset); a malformed line is refused whole with
// ApiException 400 naming the line and the key, so that no half-read line is calculated
// or stored. "price", "taxExempt", "discount" and "qty" take any value and read its text
// form as a decimal number, an unreadable text giving 0. Absent keys leave the field
// unset (numbers 0, "option" an empty list). A plain value type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pelmo/Json.h"

namespace pelmo {

struct CartOrderHistoryItem {
  std::optional<std::string> id;
  std::optional<std::int64_t> itemSerialNumber;
  std::optional<std::int64_t> upperItemSerialNumber;
  std::optional<std::string> itemId;
  double price = 0;
  double taxExempt = 0;
  double discount = 0;
  double qty = 0;
  std::optional<bool> isStorno;
  std::optional<bool> isDiscountStorno;
  std::optional<std::int64_t> menuPaymentYn;
  std::optional<std::string> mark;
  std::vector<CartOrderHistoryItem> option;

  // Reads one cart line; `where` names it in the error ("cart line 2", "cart line 2 option
  // 1"). Throws ApiException 400 for a value of the wrong kind, or when `map` is no map.
  static CartOrderHistoryItem fromMap(const Json& map, const std::string& where = "cart line");
  // Reads the command's cart list: none or an empty list gives no lines; anything else
  // that is not a list of maps throws ApiException 400. Lines are named from 1.
  static std::vector<CartOrderHistoryItem> listFromJson(const Json& list);
};

}  // namespace pelmo
