/*
 * Shows a system message box owned by the form's window, or by no window when the form is null;
 * both texts pass through VisibleZeroes before UTF-16 conversion, and the system's answer is
 * returned unchanged.
 */
#include "tessel/msgbox.h"

#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "sysbind/undef_macros.h"
#include "tessel/form.h"
#include "tessel/visiblezeroes.h"

namespace tessel {

int MsgBox(Form* owner, std::string_view title, std::string_view message, UINT style) {
  const HWND ownerHandle = owner ? owner->Handle() : nullptr;
  const std::wstring wideMessage = sysbind::ToUtf16(VisibleZeroes(message));
  const std::wstring wideTitle = sysbind::ToUtf16(VisibleZeroes(title));
  return sysbind::MessageBox(ownerHandle, wideMessage.c_str(), wideTitle.c_str(), style);
}

}  // namespace tessel
