/*
 * Provides both registries as function-local statics and hands out command identifiers by scanning
 * forward from the last one given.
 */
#include "tessel/actionregistry.h"

#include "tessel/fault.h"

namespace tessel {

ActionRegistry<std::uint16_t>& idToAction() {
  static ActionRegistry<std::uint16_t> registry;
  return registry;
}

ActionRegistry<Shortcut>& shortcutToAction() {
  static ActionRegistry<Shortcut> registry;
  return registry;
}

std::uint16_t newActionId() {
  constexpr std::uint16_t firstId = 3;
  constexpr unsigned usableIds = 0x10000 - firstId;
  static std::uint16_t nextId = firstId;  // UI thread only, like the registries
  // Each of the 65533 usable identifiers is tried at most once per call; after 0xFFFF the next
  // candidate is 3.
  for (unsigned tried = 0; tried < usableIds; ++tried) {
    const std::uint16_t id = nextId;
    nextId = nextId == 0xFFFF ? firstId : static_cast<std::uint16_t>(nextId + 1);
    if (!idToAction().contains(id)) return id;
  }
  Panic("no free action id");
}

}  // namespace tessel
