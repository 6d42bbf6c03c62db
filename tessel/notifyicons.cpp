/*
 * Keeps one process-wide list of notification-area icon pointers, without nulls or duplicates, and
 * calls each icon's re-add or DPI hook in insertion order; the registry never owns or deletes an
 * icon.
 */
#include "tessel/notifyicons.h"

#include <algorithm>

namespace tessel {

void NotifyIconRegistry::Add(NotifyIconish* icon) {
  if (icon && std::find(icons_.begin(), icons_.end(), icon) == icons_.end()) icons_.push_back(icon);
}

void NotifyIconRegistry::Remove(NotifyIconish* icon) { std::erase(icons_, icon); }

void NotifyIconRegistry::ReaddAllToTaskbar() const {
  // A copy: an icon may leave the registry while it is re-added.
  const std::vector<NotifyIconish*> icons = icons_;
  for (NotifyIconish* icon : icons) icon->readdToTaskbar();
}

// Iterates a copy for the same reason as ReaddAllToTaskbar.
void NotifyIconRegistry::ApplyDPIToAll() const {
  const std::vector<NotifyIconish*> icons = icons_;
  for (NotifyIconish* icon : icons) icon->applyDPI();
}

NotifyIconRegistry& notifyIcons() {
  // Created on the first call and shared by every later one.
  static NotifyIconRegistry registry;
  return registry;
}

}  // namespace tessel
