// The message loop of a form's thread.
#include "sysbind/kernel32.h"
#include "sysbind/user32.h"
#include "tessel/application.h"
#include "tessel/formbase.h"
#include "tessel/formkeys.h"
#include "tessel/keyboard_win32.h"
#include "tessel/windowgroup.h"
#include "tessel/windowregistry.h"

namespace tessel {

namespace {

static_assert(sizeof(MSG) == 48);

// The loop's one message record, in fixed global memory; freed on every way out.
class GlobalMessageRecord {
 public:
  GlobalMessageRecord() : memory_(sysbind::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(MSG))) {}
  ~GlobalMessageRecord() {
    if (memory_) (void)sysbind::GlobalFree(memory_);
  }
  GlobalMessageRecord(const GlobalMessageRecord&) = delete;
  GlobalMessageRecord& operator=(const GlobalMessageRecord&) = delete;

  // The record; null when the allocation failed. Fixed memory: the handle is the address.
  MSG* get() const noexcept { return static_cast<MSG*>(memory_); }

 private:
  HGLOBAL memory_;
};

// The form whose keys a message carries: the root of the message's window,
// when that is a form of this thread; else the form running the loop. So a
// second, modeless form gets its Tab, Enter, Escape and shortcuts too.
FormBase& keyFormOf(const MSG& msg, FormBase& looping) {
  if (!msg.hwnd) return looping;
  auto* form = dynamic_cast<Form*>(windowRegistry::Find(sysbind::GetAncestor(msg.hwnd, GA_ROOT)));
  FormBase* root = form ? form->AsFormBase() : nullptr;
  return root && root->Handle() && root->group() == looping.group() ? *root : looping;
}

}  // namespace

int FormBase::mainLoop() {
  GlobalMessageRecord record;
  MSG* msg = record.get();
  if (!msg) return -1;
  // Held for the whole loop: disposing of the form must not take the queue with it.
  const std::shared_ptr<WindowGroup> windowGroup = sharedGroup();

  while (Handle()) {
    const BOOL got = sysbind::GetMessage(msg, nullptr, 0, 0);
    if (got == -1) return -1;
    if (got == 0) return static_cast<int>(msg->wParam);

    // A key the form consumes is neither dispatched nor followed by the queued
    // calls. Keys with Alt (and F10) come as WM_SYSKEYDOWN.
    FormBase& keyForm = keyFormOf(*msg, *this);
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
        GuardFaults([&] { return formConsumesKeyDown(keyForm, *msg, ModifiersDown()); }, false))
      continue;

    // The key handler may have disposed of the key's form.
    const HWND hwnd = keyFormOf(*msg, *this).Handle();
    if (!hwnd || !sysbind::IsDialogMessage(hwnd, msg)) {
      (void)sysbind::TranslateMessage(msg);
      (void)sysbind::DispatchMessage(msg);
    }
    if (windowGroup) GuardFaults([&] { windowGroup->RunSynchronized(); return 0; }, 0);
  }
  // The form was disposed of.
  return 0;
}

}  // namespace tessel
