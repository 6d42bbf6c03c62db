#include "app/tessel_wrap.h"

#include "sysbind/text.h"
#include "sysbind/user32.h"

namespace app {

void MsgBox(std::string_view text) {
  std::wstring wideText = sysbind::ToUtf16(VisibleZeroes(text));
  std::wstring caption = sysbind::ToUtf16(VisibleZeroes("알림"));
  (void)sysbind::MessageBox(nullptr, wideText.c_str(), caption.c_str(), MB_OK);
}

}  // namespace app
