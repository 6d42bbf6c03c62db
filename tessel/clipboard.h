// The clipboard's change notification: a hidden message-only window that the
// system tells about every clipboard change, and the process-wide event that
// publishes it. The window is made when the event is first asked for: until
// then nobody can listen, so a program that never does pays nothing for it.
//
// Threads: the window and the event belong to the user-interface thread,
// which must be the one that first asks for the event.
#pragma once

#include "tessel/event.h"

namespace tessel {

// Published on the user-interface thread after the clipboard's contents
// changed. The first call registers the clipboard window class, creates the
// message-only window and registers it as a clipboard format listener. It
// ends the process with "failed to create clipboard window" if the window
// cannot be made; a listener that cannot be registered is an unreported error
// (no notifications then).
Event& ClipboardContentsChanged();

}  // namespace tessel
