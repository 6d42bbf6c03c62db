// The system's keyboard state for the neutral key helpers (keyboard.h).
#pragma once

#include <cstdint>

#include "tessel/keyboard.h"

namespace tessel {

// GetKeyState through the bindings: a KeyStateReader of the real keyboard.
std::int16_t systemKeyState(int virtualKey);

// The modifier keys held down now, as the thread's message queue sees them.
inline Modifiers ModifiersDownNow() { return ModifiersDown(systemKeyState); }

}  // namespace tessel
