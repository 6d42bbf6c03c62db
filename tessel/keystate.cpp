/*
 * Wraps the system's GetKeyState as a KeyStateReader for ModifiersDownNow.
 */
#include "tessel/keystate.h"

#include "sysbind/user32.h"

namespace tessel {

std::int16_t systemKeyState(int virtualKey) { return sysbind::GetKeyState(virtualKey); }

}  // namespace tessel
