// What a screen reader learns of a label-and-edit row through the system's
// accessibility interface (AccessibleObjectFromWindow, as a reader asks it):
// the edit is named after its label's current text, and the row, its handles
// and the label's outer window are nameless layout parts, so that every text
// is met once. Wine's oleacc honours the windows' own WM_GETOBJECT answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <functional>
#include <string>

#include "tessel/label.h"
#include "tessel/lineedit.h"
#include "tessel/splitter.h"
#include "tessel/splitterhandle.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Owned;

// What the window's client object answers (AccessibleObjectFromWindow).
struct Answer {
  std::wstring name = L"<none>";  // "<none>" for no name at all
  std::wstring value = L"<none>";
  LONG role = 0;
};

std::wstring textOf(HRESULT hr, BSTR text) {
  std::wstring result = hr == S_OK && text ? std::wstring(text, SysStringLen(text)) : L"<none>";
  SysFreeString(text);
  return result;
}

Answer askClient(HWND hwnd) {
  Answer answer;
  IAccessible* object = nullptr;
  HRESULT hr = AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object));
  EXPECT_EQ(hr, S_OK) << "AccessibleObjectFromWindow";
  if (FAILED(hr)) return answer;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  hr = object->get_accName(self, &text);
  answer.name = textOf(hr, text);
  text = nullptr;
  hr = object->get_accValue(self, &text);
  answer.value = textOf(hr, text);
  VARIANT role{};
  if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) answer.role = role.lVal;
  object->Release();
  return answer;
}

struct AccessibilityTest : ::testing::Test {
  // COM on this thread, as a program's user-interface thread has it (its window group).
  struct Ole {
    Ole() { OleInitialize(nullptr); }
    ~Ole() { OleUninitialize(); }
  } ole;
  Owned<TestForm> form = makeForm();
  Owned<tessel::Composite> composite = makeComposite(form.get());
  Owned<tessel::Splitter> row;
  Owned<tessel::Label> label;
  Owned<tessel::LineEdit> edit;
  Owned<tessel::LineEdit> unlabelled;

  void SetUp() override {
    auto splitter = tessel::NewHSplitter(composite.get());
    ASSERT_TRUE(splitter) << splitter.error().Message();
    row = std::move(*splitter);
    auto madeLabel = tessel::NewLabel(row.get());
    ASSERT_TRUE(madeLabel) << madeLabel.error().Message();
    label = std::move(*madeLabel);
    ASSERT_TRUE(label->SetText("저장경로:"));
    auto madeEdit = tessel::NewLineEdit(row.get());
    ASSERT_TRUE(madeEdit) << madeEdit.error().Message();
    edit = std::move(*madeEdit);
    ASSERT_TRUE(edit->SetText("C:\\받기"));
    auto madeOther = tessel::NewLineEdit(row.get());
    ASSERT_TRUE(madeOther) << madeOther.error().Message();
    unlabelled = std::move(*madeOther);
    ASSERT_TRUE(unlabelled->SetText("다른 값"));
    ASSERT_TRUE(label->SetLabelFor(edit.get()));
  }

  // A fresh row, the windows of the last one destroyed children first.
  void rebuild() {
    unlabelled.reset();
    edit.reset();
    label.reset();
    row.reset();
    composite.reset();
    form = makeForm();
    composite = makeComposite(form.get());
    SetUp();
  }

  // The first splitter handle of the row.
  HWND handle() const { return FindWindowExW(row->Handle(), nullptr, tessel::splitterHandleWindowClass, nullptr); }
};

TEST_F(AccessibilityTest, TheEditIsNamedAfterItsLabel) {
  struct Case {
    const char* what;
    std::function<void(AccessibilityTest&)> change;
    std::function<HWND(AccessibilityTest&)> window;
    std::wstring name;
    std::wstring value;
  } cases[] = {
      {"the name and the value", [](auto&) {}, [](auto& t) { return t.edit->Handle(); }, L"저장경로:", L"C:\\받기"},
      {"the name after the label's text changes", [](auto& t) { ASSERT_TRUE(t.label->SetText("보관 위치:")); },
       [](auto& t) { return t.edit->Handle(); }, L"보관 위치:", L"C:\\받기"},
      {"an edit with no label", [](auto&) {}, [](auto& t) { return t.unlabelled->Handle(); }, L"<none>",
       L"다른 값"},
      {"an edit whose label names another", [](auto& t) { ASSERT_TRUE(t.label->SetLabelFor(t.unlabelled.get())); },
       [](auto& t) { return t.edit->Handle(); }, L"<none>", L"C:\\받기"},
      {"an edit whose label is gone", [](auto& t) { t.label.reset(); }, [](auto& t) { return t.edit->Handle(); },
       L"<none>", L"C:\\받기"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rebuild();
    c.change(*this);
    const Answer answer = askClient(c.window(*this));
    EXPECT_EQ(answer.name, c.name);
    EXPECT_EQ(answer.value, c.value);
    EXPECT_EQ(answer.role, ROLE_SYSTEM_TEXT);
  }
}

TEST_F(AccessibilityTest, LayoutPartsAreNamelessGroupsAndPanesSoEachTextIsMetOnce) {
  struct Case {
    const char* what;
    HWND window;
    LONG role;  // 0: the system's own, not ours to check
    std::wstring name;
  } cases[] = {
      {"the row", row->Handle(), ROLE_SYSTEM_GROUPING, L"<none>"},
      {"the row's handle", handle(), ROLE_SYSTEM_PANE, L"<none>"},
      {"the label's outer window", label->Handle(), ROLE_SYSTEM_PANE, L"<none>"},
      // The system's own answer for its static control (Wine says client, Windows static text).
      {"the label's text", label->handleForToolTip(), 0, L"저장경로:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.window, nullptr);
    const Answer answer = askClient(c.window);
    if (c.role != 0) EXPECT_EQ(answer.role, c.role);
    EXPECT_EQ(answer.name, c.name);
  }
}

}  // namespace
