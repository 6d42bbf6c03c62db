#include "app/tessel_wrap.h"

#include "tessel/msgbox.h"

namespace app {

void MsgBox(std::string_view text) { (void)tessel::MsgBox(nullptr, "알림", text, MB_OK); }

}  // namespace app
