// The registration table of a window's named properties.
#include "tessel/fault.h"
#include "tessel/property.h"

namespace tessel {

void PropertyTable::MustRegisterProperty(std::string name, std::shared_ptr<tessel::Property> property) {
  if (!property) Panic("property must not be nil");
  // On a duplicate name the map stays unchanged and Panic is raised, so registrationOrder_ gets
  // only properties that passed both checks.
  if (!name2Property.try_emplace(std::move(name), property).second) Panic("property already registered");
  registrationOrder_.push_back(std::move(property));
}

void PropertyTable::OwnerGone() noexcept {
  // Properties that do not reach into an owner are skipped.
  for (const std::shared_ptr<tessel::Property>& property : registrationOrder_)
    if (auto* owned = dynamic_cast<ownedProperty*>(property.get())) owned->ownerGone();
}

void PropertyTable::Clear() noexcept {
  // Made inert before being forgotten, because other holders may still use the properties.
  OwnerGone();
  name2Property.clear();
  registrationOrder_.clear();
}

std::shared_ptr<Property> PropertyTable::Property(std::string_view name) const {
  auto found = name2Property.find(name);
  return found == name2Property.end() ? nullptr : found->second;
}

}  // namespace tessel
