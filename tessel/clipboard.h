// The clipboard's change notification: a hidden message-only window that the
// system tells about every clipboard change, and the process-wide event that
// publishes it. Made by a step of the toolkit start-up.
//
// Threads: the window and the event belong to the user-interface thread.
#pragma once

#include "tessel/event.h"

namespace tessel {

// Published on the user-interface thread after the clipboard's contents changed.
Event& ClipboardContentsChanged() noexcept;

// Registers the clipboard window class, creates the message-only window and
// registers it as a clipboard format listener. Ends the process with "failed
// to create clipboard window" if the window cannot be made; a listener that
// cannot be registered is an unreported error (no notifications then).
void initClipboard();

}  // namespace tessel
