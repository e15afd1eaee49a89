/*
 * Keeps one slot per name in DomainRegistry::kNames. Each slot holds a factory, a built domain, or
 * nothing. install replaces a slot's contents. find builds the domain from the factory on first
 * request and returns that same object afterwards. Unknown names throw on install and give null on
 * find. Nothing here locks the slots.
 */
#include "pelmo/DomainRegistry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace pelmo {
namespace {

struct Slot {
  DomainRegistry::Factory factory;
  std::shared_ptr<Domain> object;
};

std::array<Slot, DomainRegistry::kNames.size()>& slots() {
  // Never deleted, so the slots stay valid during static destruction.
  static auto* all = new std::array<Slot, DomainRegistry::kNames.size()>();
  return *all;
}

Slot* slotOf(std::string_view name) {
  auto at = std::find(DomainRegistry::kNames.begin(), DomainRegistry::kNames.end(), name);
  if (at == DomainRegistry::kNames.end()) return nullptr;
  // A name's position in kNames is its slot's index.
  return &slots()[static_cast<std::size_t>(at - DomainRegistry::kNames.begin())];
}

Slot& requireSlot(std::string_view name) {
  Slot* slot = slotOf(name);
  if (!slot) throw std::invalid_argument("No engine domain named " + std::string(name));
  return *slot;
}

}  // namespace

void DomainRegistry::install(std::string_view name, Factory factory) {
  Slot& slot = requireSlot(name);
  slot.factory = std::move(factory);
  // Dropping the built object makes the next find build from the new factory.
  slot.object.reset();
}

void DomainRegistry::install(std::string_view name, std::shared_ptr<Domain> domain) {
  Slot& slot = requireSlot(name);
  // With no factory, a null domain makes find return null.
  slot.factory = nullptr;
  slot.object = std::move(domain);
}

std::shared_ptr<Domain> DomainRegistry::find(std::string_view name) {
  Slot* slot = slotOf(name);
  if (!slot) return nullptr;
  // A factory that returns null leaves the slot empty, so the next find calls it again.
  if (!slot->object && slot->factory) slot->object = slot->factory();
  return slot->object;
}

}  // namespace pelmo
