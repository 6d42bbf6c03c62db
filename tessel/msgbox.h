// The toolkit's message box: the system's MessageBoxW with zero characters
// made visible. Modal: blocks the calling thread, any thread, until answered.
#pragma once

#include <string_view>

#include "sysbind/win32.h"

namespace tessel {

class Form;

// Shows message under title with the MB_… style; owner may be null. Returns
// the system's answer (IDOK, ...), or 0 when the box could not be shown.
int MsgBox(Form* owner, std::string_view title, std::string_view message, UINT style);

}  // namespace tessel
