// The registration table of a window's named properties.
#include "tessel/fault.h"
#include "tessel/property.h"

namespace tessel {

void PropertyTable::MustRegisterProperty(std::string name, std::shared_ptr<tessel::Property> property) {
  if (!property) Panic("property must not be nil");
  if (!name2Property.try_emplace(std::move(name), std::move(property)).second) Panic("property already registered");
}

std::shared_ptr<Property> PropertyTable::Property(std::string_view name) const {
  auto found = name2Property.find(name);
  return found == name2Property.end() ? nullptr : found->second;
}

}  // namespace tessel
