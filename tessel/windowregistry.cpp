/*
 * Keeps the registry in one function-local static map, built on first use, that every function
 * here reads or writes.
 */
#include "tessel/windowregistry.h"

#include <unordered_map>

namespace tessel::windowRegistry {

namespace {
std::unordered_map<HWND, WindowBase*>& entries() {
  static std::unordered_map<HWND, WindowBase*> map;
  return map;
}
}  // namespace

WindowBase* Find(HWND hwnd) noexcept {
  // A null handle is never looked up.
  if (!hwnd) return nullptr;
  auto& map = entries();
  auto found = map.find(hwnd);
  return found == map.end() ? nullptr : found->second;
}

// A second Add for the same handle replaces the earlier object.
void Add(HWND hwnd, WindowBase* window) { entries()[hwnd] = window; }

// Erasing a handle that is not entered does nothing.
void Remove(HWND hwnd) noexcept { entries().erase(hwnd); }

void ForEach(const std::function<void(WindowBase&)>& visit) {
  for (auto& [hwnd, window] : entries()) visit(*window);
}

}  // namespace tessel::windowRegistry
