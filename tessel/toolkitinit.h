// The toolkit's one-time start-up, run by the first window creation of the
// process: common controls, then every start-up step in source-file order
// (window classes declared for their first window, the default font, the
// registered messages, shared brushes and pens, the icon cache, ...).
//
// Threads: the thread of the first window creation becomes the user-interface
// thread (a C++ thread never moves between system threads, so nothing more
// is needed to pin it). Later or concurrent first creations skip the start-up
// without waiting.
#pragma once

#include <span>

namespace tessel {

// One start-up step, named after the toolkit source file it belongs to.
struct ToolkitInitializer {
  const char* sourceFile;
  void (*run)();
};

// The steps in run order.
std::span<const ToolkitInitializer> toolkitInitializers() noexcept;

// Runs the start-up if no window creation has run it yet; only the call that
// flips the once-flag does the work.
void initToolkitOnce();

// Whether the start-up has begun.
bool toolkitInitialized() noexcept;

}  // namespace tessel
