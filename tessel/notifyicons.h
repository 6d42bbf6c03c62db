// The process's notification-area icons as far as forms deal with them: a
// restarted taskbar ("TaskbarCreated") needs every icon added again, and a
// DPI change needs their images for the new DPI. The icons themselves belong
// to the further widgets; each adds itself here while it exists.
//
// Threads: the user-interface thread only; nothing is locked.
#pragma once

#include <vector>

namespace tessel {

class NotifyIconish {
 public:
  // Adds the icon to the taskbar's notification area again.
  virtual void readdToTaskbar() = 0;
  // Re-applies the icon's image for the current DPI.
  virtual void applyDPI() = 0;

 protected:
  ~NotifyIconish() = default;
};

// The living notification-area icons, in the order they were added.
class NotifyIconRegistry {
 public:
  void Add(NotifyIconish* icon);
  void Remove(NotifyIconish* icon);
  // Every icon's readdToTaskbar, in order.
  void ReaddAllToTaskbar() const;
  // Every icon's applyDPI, in order.
  void ApplyDPIToAll() const;

 private:
  std::vector<NotifyIconish*> icons_;
};

// The process's registry.
NotifyIconRegistry& notifyIcons();

}  // namespace tessel
