#include "tessel/dropfiles.h"

#include "sysbind/shell32.h"
#include "sysbind/text.h"
#include "tessel/windowgroup.h"

namespace tessel {

void DropFilesEvent::acceptFilesIfFirst(bool hadHandlers) {
  if (hadHandlers || !hWnd_) return;
  // Dropping is an OLE matter for the shell: the window's thread has OLE from its first drop target on.
  initializeOleForCallingThread();
  sysbind::DragAcceptFiles(hWnd_, TRUE);
}

int DropFilesEvent::Attach(DropFilesEventHandler handler) {
  const bool hadHandlers = publisher_.Event().HasHandlers();
  int handle = publisher_.Event().Attach(std::move(handler));
  acceptFilesIfFirst(hadHandlers);
  return handle;
}

int DropFilesEvent::Once(DropFilesEventHandler handler) {
  const bool hadHandlers = publisher_.Event().HasHandlers();
  int handle = publisher_.Event().Once(std::move(handler));
  acceptFilesIfFirst(hadHandlers);
  return handle;
}

void DropFilesEvent::Detach(int handle) {
  publisher_.Event().Detach(handle);
  if (!publisher_.Event().HasHandlers() && hWnd_) sysbind::DragAcceptFiles(hWnd_, FALSE);
}

std::vector<std::string> droppedFilePaths(HDROP drop) {
  // The count, then each path with a buffer of its own length, so long paths arrive whole.
  const UINT count = sysbind::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  paths.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = sysbind::DragQueryFile(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::wstring path(length + 1, L'\0');
    const UINT copied = sysbind::DragQueryFile(drop, i, path.data(), length + 1);
    if (copied == 0) continue;
    path.resize(wcsnlen(path.c_str(), copied));
    paths.push_back(sysbind::ToUtf8(path));
  }
  return paths;
}

void DropFilesEventPublisher::Publish(HDROP drop) {
  std::vector<std::string> paths = droppedFilePaths(drop);
  sysbind::DragFinish(drop);
  const std::weak_ptr<const void> eventAlive = event_.lifetime_.Watch();
  event_.publisher_.Publish(paths);
  // A handler may have destroyed the window, and this publisher with it.
  if (eventAlive.expired()) return;
  // A once-handler leaves by itself; with none left the window refuses further drops.
  if (!event_.HasHandlers() && event_.hWnd_) sysbind::DragAcceptFiles(event_.hWnd_, FALSE);
}

}  // namespace tessel
