// The engine domain "settings": the terminal's settings as flat dotted keys
// ("kiosk.returnTime", "printer.isPrintBill", "store.name") whose values are texts, flags,
// numbers or lists, each mapped onto where the value really lives (settings rows, the store
// and terminal rows, the preferences, the trace-log switch, the device domain, the payment
// methods); and the translation tables of the store's texts.
//
// "settings.get" reads keys one after the other (a list, a single key and a group, in that
// order); an unknown key answers 400 "No key: <key>", an unknown group 404. "settings.set"
// writes its entries in order and stops at the first that fails: a key that cannot be
// written (400) or a value of the wrong kind (500); what it wrote before stays written.
// Setting a printer's model, address, port or speed re-runs the printer set-up; setting a
// language re-runs the culture set-up before the next key.
//
// The payment methods come from the tender domain through `Neighbours` (an empty list until
// it lands), as does the printer set-up of the print service. Engine thread only.
#pragma once

#include <asio.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pelmo/Domain.h"
#include "pelmo/Json.h"
#include "pelmo/Utils.h"

namespace pelmo {

class Settings : public Domain, public Utils {
 public:
  struct Neighbours {
    // The store's offered payment methods, as the tender domain lists them.
    std::function<asio::awaitable<Json>()> paymentMethods;
    // Tells the platform about a changed printer configuration; not waited for.
    std::function<void()> initPrinter;
  };
  static Neighbours& neighbours();

  static std::shared_ptr<Settings> instance();

  Answer invoke(const std::string& method, const Json& params) override;

  asio::awaitable<Json> get(Json group, Json keys, Json key);
  asio::awaitable<Json> set(Json values);
  Json langCode();

  static asio::awaitable<Json> _get(std::string key);
  static void _set(const std::string& key, const Json& value);
  static Json getLangMapList();

  // Every key, and the keys of a group ("all" included); throws ApiException 404 for a
  // group that does not exist.
  static std::vector<std::string> allKeys();
  static std::vector<std::string> groupKeys(const std::string& group);
};

}  // namespace pelmo
