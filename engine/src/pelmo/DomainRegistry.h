// The nine command domains of the engine, by name, each created on first use and kept for
// the life of the process.
//
// A slot holds a factory (or an object); a slot left empty serves nothing, so the facade
// answers its commands as for an unknown domain. Only the nine names can be filled
// (std::invalid_argument otherwise). Engine thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "pelmo/Domain.h"

namespace pelmo {

class DomainRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Domain>()>;

  static constexpr std::array<std::string_view, 9> kNames = {
      "device", "inventory", "item", "order", "report", "settings", "store", "sync", "tender"};

  // Fills the slot; the object is made by the first command of the domain.
  static void install(std::string_view name, Factory factory);
  // Fills the slot with an existing object; nullptr empties it.
  static void install(std::string_view name, std::shared_ptr<Domain> domain);

  // The domain's object, created now if needed; nullptr for an empty slot or another name.
  static std::shared_ptr<Domain> find(std::string_view name);
};

}  // namespace pelmo
