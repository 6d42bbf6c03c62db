// The modifier keys as the system sees them now, for the UI thread.
#pragma once

#include "tessel/keyboard.h"

namespace tessel {

// The system's key state (GetKeyState), as a KeyStateReader.
std::int16_t SystemKeyState(int virtualKey);

// The modifier keys held down while the current message was generated.
inline Modifiers ModifiersDown() { return ModifiersDown(SystemKeyState); }
inline bool ShiftDown() { return ShiftDown(SystemKeyState); }
inline bool ControlDown() { return ControlDown(SystemKeyState); }
inline bool AltDown() { return AltDown(SystemKeyState); }

}  // namespace tessel
