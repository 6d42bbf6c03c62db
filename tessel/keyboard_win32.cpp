/*
 * Supplies the system's GetKeyState as the KeyStateReader for the modifier helpers.
 */
#include "tessel/keyboard_win32.h"

#include "sysbind/user32.h"

namespace tessel {

std::int16_t SystemKeyState(int virtualKey) { return sysbind::GetKeyState(virtualKey); }

}  // namespace tessel
