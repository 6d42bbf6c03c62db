// The drop-files event of a window: files dragged from the shell and dropped
// on it. A window accepts drops exactly while a handler is attached: the
// first Attach turns acceptance on (DragAcceptFiles), detaching the last
// handler turns it off.
//
// Threads: the window's thread only, like every event.
#pragma once

#include <string>
#include <vector>

#include "sysbind/win32.h"
#include "tessel/event.h"

namespace tessel {

// The dropped files' full paths, in UTF-8, in the order the shell gives them.
using DropFilesEventHandler = std::function<void(const std::vector<std::string>& paths)>;

class DropFilesEvent {
 public:
  DropFilesEvent() = default;
  DropFilesEvent(const DropFilesEvent&) = delete;
  DropFilesEvent& operator=(const DropFilesEvent&) = delete;

  // Adds a handler (lowest free slot first) and returns its handle.
  int Attach(DropFilesEventHandler handler);
  // Attaches a handler that is removed after its first call.
  int Once(DropFilesEventHandler handler);
  // Empties a slot; when no handler is left the window stops accepting drops.
  void Detach(int handle);

  bool HasHandlers() noexcept { return publisher_.Event().HasHandlers(); }
  // The window whose drops this event reports; the window base sets it when
  // the window is created.
  HWND hWnd() const noexcept { return hWnd_; }
  void setHWnd(HWND hwnd) noexcept { hWnd_ = hwnd; }

 private:
  friend class DropFilesEventPublisher;
  void acceptFilesIfFirst(bool hadHandlers);

  HWND hWnd_ = nullptr;
  BasicEventPublisher<const std::vector<std::string>&> publisher_;
  LifetimeToken lifetime_;  // tells a publish whether a handler destroyed the event
};

class DropFilesEventPublisher {
 public:
  DropFilesEvent& Event() noexcept { return event_; }
  // Reads the paths of the drop handle (WM_DROPFILES' wParam), releases the
  // handle (DragFinish) and calls every handler with the same list.
  void Publish(HDROP drop);

 private:
  DropFilesEvent event_;
};

// The full paths of a drop handle, in UTF-8; the handle stays valid.
std::vector<std::string> droppedFilePaths(HDROP drop);

}  // namespace tessel
