// Combo boxes under Wine with real controls: both kinds and their items from
// a model, selection by code and by the control's notifications and keys,
// typing with its text and editing-finished events, the disabled wheel, size
// hints from the widest item at 96 and 144 dpi, and saved state.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "memory_settings.h"
#include "tessel/boxlayout.h"
#include "tessel/combobox.h"
#include "tessel/font.h"
#include "tessel/layoutcontext.h"
#include "system_sizes.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::ComboBox;
using tessel::ListValue;
using tessel::Owned;
using tessel::Size;

// Records the selections the widget asks of its control.
class DpiComboBox : public WithDPI<ComboBox> {
 public:
  std::vector<int> selectionsSent;  // the index of every CB_SETCURSEL the control received
  // Records each CB_SETCURSEL and then forwards to the base procedure, so the control still
  // behaves normally.
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == CB_SETCURSEL) selectionsSent.push_back(static_cast<int>(wParam));
    return WithDPI<ComboBox>::WndProc(hwnd, msg, wParam, lParam);
  }
};

// Each test gets a fresh form, composite and three-item model, so changes made by one test do not
// leak into the next.
struct ComboBoxTest : ::testing::Test {
  Owned<TestForm> form = makeForm();
  Owned<tessel::Composite> composite = makeComposite(form.get());
  std::shared_ptr<tessel::VectorListModel> model = std::make_shared<tessel::VectorListModel>(
      std::vector<ListValue>{std::string("사과"), std::string("바나나"), std::string("체리")});

  // The composite needs a layout before combo boxes are added to it.
  void SetUp() override { ASSERT_TRUE(composite->SetLayout(tessel::NewVBoxLayout())); }

  // Returns null after recording a failure if InitComboBox fails; otherwise it sizes the control
  // to 200 by 24 and fills its items from the shared model.
  Owned<DpiComboBox> makeCombo(bool editable, int dpi = 0) {
    Owned<DpiComboBox> combo(new DpiComboBox());
    combo->dpiOverride = dpi;
    tessel::Result<void> made = tessel::InitComboBox(combo.get(), composite.get(), editable);
    EXPECT_TRUE(made) << made.error().Message();
    if (!made) return nullptr;
    (void)combo->SetBoundsPixels({0, 0, 200, 24});
    combo->SetModel(model);
    return combo;
  }

  // The notification the control sends its parent, as the parent receives it.
  void notify(ComboBox& combo, WORD code) {
    // WM_COMMAND carries the control ID in the low word and the notification code in the high word
    // of wParam, and the control's handle in lParam.
    SendMessageW(composite->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo.Handle()), code),
                 reinterpret_cast<LPARAM>(combo.Handle()));
  }
};

std::wstring itemText(const ComboBox& combo, int index) {
  wchar_t text[64] = {};
  // CB_GETLBTEXT copies the item text into the 64-character buffer.
  SendMessageW(combo.Handle(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

std::vector<std::wstring> itemTexts(const ComboBox& combo) {
  std::vector<std::wstring> texts;
  // The item count comes from the control itself, not from the model, so the test sees what the
  // control actually holds.
  const auto count = static_cast<int>(SendMessageW(combo.Handle(), CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) texts.push_back(itemText(combo, i));
  return texts;
}

// ---- Kinds and items ----

TEST_F(ComboBoxTest, BothKindsAreComboBoxControlsAndOnlyTheEditableOneHasAWatchedEditField) {
  auto editable = makeCombo(true);
  auto list = makeCombo(false);
  wchar_t className[32] = {};
  GetClassNameW(editable->Handle(), className, 32);
  // Class names are compared without regard to case.
  EXPECT_EQ(_wcsicmp(className, L"COMBOBOX"), 0);
  EXPECT_TRUE(editable->Editable());
  EXPECT_FALSE(list->Editable());
  EXPECT_EQ(GetWindowLongW(list->Handle(), GWL_STYLE) & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST);
  ASSERT_NE(editable->editHandle(), nullptr);
  // The editable kind's edit field is subclassed with the toolkit's edit procedure, which is how
  // its keys and text get watched.
  EXPECT_EQ(GetWindowLongPtrW(editable->editHandle(), GWLP_WNDPROC),
            reinterpret_cast<LONG_PTR>(&tessel::comboBoxEditWndProc));
  EXPECT_EQ(list->editHandle(), nullptr);
  // Index 1 because the editable box was added first.
  EXPECT_EQ(composite->Children()->Index(list.get()), 1);
}


// ---- Deleted without Dispose ----

// A procedure a test puts on top of an edit field: what the field's user
// data holds when the field is destroyed.
LONG_PTR editUserDataAtDestroy = -1;
// Holds the procedure that was installed before, so the recorder can chain to it.
WNDPROC editProcBelow = nullptr;
LRESULT CALLBACK recordEditUserDataAtDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Reads the edit field's user data at WM_DESTROY, before the field is gone.
  if (msg == WM_DESTROY) editUserDataAtDestroy = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
  return CallWindowProcW(editProcBelow, hwnd, msg, wParam, lParam);
}

TEST_F(ComboBoxTest, DeletedWithoutDisposeItLeavesNothingPointingToIt) {
  auto combo = makeCombo(true);
  ASSERT_NE(combo->editHandle(), nullptr);
  ASSERT_TRUE(model->ItemsReset().HasHandlers());
  // The recorder sits on top of the combo box's own edit procedure, so it sees WM_DESTROY first.
  editProcBelow = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      combo->editHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordEditUserDataAtDestroy)));
  delete combo.release();  // not through Owned<T>, whose deleter disposes first
  // Zero means the combo box cleared the edit field's link to itself before the field was
  // destroyed.
  EXPECT_EQ(editUserDataAtDestroy, 0) << "the edit field still led to the combo box while it went";
  // All four model signals must be left without handlers, or the model would call into the deleted
  // object.
  EXPECT_FALSE(model->ItemsReset().HasHandlers());
  EXPECT_FALSE(model->ItemChanged().HasHandlers());
  EXPECT_FALSE(model->ItemsInserted().HasHandlers());
  EXPECT_FALSE(model->ItemsRemoved().HasHandlers());
}

TEST_F(ComboBoxTest, TheItemsFollowTheModel) {
  auto combo = makeCombo(false);
  EXPECT_EQ(itemTexts(*combo), (std::vector<std::wstring>{L"사과", L"바나나", L"체리"}));
  // Trace: [사과, 바나나, 체리] becomes [사과, 7, 바나나, 체리], then [3, 7, 바나나, 체리], then [3, 7, 바나나].
  model->Insert(1, std::int64_t{7});
  model->Set(0, tessel::Rational(3));
  model->Remove(3);
  // The Rational 3 is shown with two decimals by default, while the integer 7 has none.
  EXPECT_EQ(itemTexts(*combo), (std::vector<std::wstring>{L"3.00", L"7", L"바나나"}));
  combo->SetPrecision(0);
  EXPECT_EQ(itemText(*combo, 0), L"3");
  model->SetItems({});
  EXPECT_TRUE(itemTexts(*combo).empty());
}

TEST_F(ComboBoxTest, DisposingDetachesFromTheModelAndGivesTheEditFieldItsProcedureBack) {
  auto combo = makeCombo(true);
  HWND edit = combo->editHandle();
  ASSERT_TRUE(combo->SetCurrentIndex(1));
  Counter changed;
  combo->CurrentIndexChanged().Attach(changed.handler());
  combo->Dispose();
  // Dispose restores the edit field's earlier procedure, so the field no longer routes through the
  // combo box.
  EXPECT_NE(GetWindowLongPtrW(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&tessel::comboBoxEditWndProc));
  // An attached combo box would drop its selection with the old items and publish that.
  model->SetItems({std::string("x")});
  EXPECT_EQ(changed.count, 0) << "the model's reset reached the disposed combo box";
}

// ---- Selection ----

TEST_F(ComboBoxTest, SelectionByCode) {
  // Selection by code must behave the same for both kinds.
  for (bool editable : {true, false}) {
    SCOPED_TRACE(editable ? "editable" : "drop-down list");
    auto combo = makeCombo(editable);
    Counter changed;
    combo->CurrentIndexChanged().Attach(changed.handler());

    ASSERT_TRUE(combo->SetCurrentIndex(1));
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(combo->CurrentIndex(), 1);
    EXPECT_EQ(combo->CurrentValue(), ListValue(std::string("바나나")));
    EXPECT_EQ(combo->Text(), "바나나");
    // Selecting the current index again is no change and publishes nothing.
    ASSERT_TRUE(combo->SetCurrentIndex(1));
    EXPECT_EQ(changed.count, 1) << "the same index again publishes nothing";

    // Out of range: refused before the control sees it (the system would clear its selection).
    for (int outOfRange : {3, 99, -2}) {
      combo->selectionsSent.clear();
      auto failed = combo->SetCurrentIndex(outOfRange);
      ASSERT_FALSE(failed) << outOfRange;
      EXPECT_EQ(failed.error().Message(), "invalid index");
      EXPECT_TRUE(combo->selectionsSent.empty()) << outOfRange << " reached the control";
      EXPECT_EQ(combo->CurrentIndex(), 1);
      EXPECT_EQ(changed.count, 1);
    }

    // The Value property reads the current value, and setting it selects the item with that value,
    // so 체리 selects index 2.
    auto value = combo->Property("Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Get(), tessel::PropertyValue(std::string("바나나")));
    ASSERT_TRUE(value->Set(std::string("체리")));
    EXPECT_EQ(combo->CurrentIndex(), 2);
    EXPECT_EQ(changed.count, 2);

    // Index -1 is accepted, clears the selection and publishes a change.
    ASSERT_TRUE(combo->SetCurrentIndex(-1));
    EXPECT_EQ(changed.count, 3);
    EXPECT_EQ(combo->CurrentValue(), ListValue());
    EXPECT_EQ(value->Get(), tessel::PropertyValue());
  }
}

// The current item stays current while the model changes around it; when it
// changes or goes, or its index moves, the change is published.
TEST_F(ComboBoxTest, TheCurrentItemFollowsTheModel) {
  // Each case starts with 바나나 current at index 1. For example, inserting before it moves it to
  // index 2 with one publish, and removing it leaves -1.
  struct Case {
    const char* what;
    std::function<void(tessel::VectorListModel&)> change;
    int index;        // the current index afterwards
    ListValue value;  // the current value afterwards
    int published;    // current-index changes published
  } cases[] = {
      {"insert before", [](auto& m) { m.Insert(0, std::string("포도")); }, 2, std::string("바나나"), 1},
      {"insert after", [](auto& m) { m.Insert(2, std::string("포도")); }, 1, std::string("바나나"), 0},
      {"remove the current item", [](auto& m) { m.Remove(1); }, -1, ListValue(), 1},
      {"remove an earlier one", [](auto& m) { m.Remove(0); }, 0, std::string("바나나"), 1},
      {"remove a later one", [](auto& m) { m.Remove(2); }, 1, std::string("바나나"), 0},
      {"change the current item", [](auto& m) { m.Set(1, std::string("키위")); }, 1, std::string("키위"), 1},
  };
  for (bool editable : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (editable ? ", editable" : ", drop-down list"));
      // The model is reset for each case because the previous case changed it.
      model->SetItems({std::string("사과"), std::string("바나나"), std::string("체리")});
      auto combo = makeCombo(editable);
      ASSERT_TRUE(combo->SetCurrentIndex(1));
      Counter changed;
      combo->CurrentIndexChanged().Attach(changed.handler());

      c.change(*model);
      EXPECT_EQ(combo->CurrentIndex(), c.index);
      EXPECT_EQ(combo->CurrentValue(), c.value);
      EXPECT_EQ(changed.count, c.published);

      // Selecting index 1 now is a change exactly when 1 is no longer the current index.
      ASSERT_TRUE(combo->SetCurrentIndex(1));
      // Worked example: after inserting before, the index is 2, so selecting 1 publishes once
      // more; after inserting after, the index is still 1 and nothing more is published.
      EXPECT_EQ(changed.count, c.published + (c.index != 1 ? 1 : 0));
      EXPECT_EQ(combo->CurrentValue(), model->Value(1));
    }
  }
}

TEST_F(ComboBoxTest, APickInTheDropDownPublishesAtTheChangeAndAgainWhenConfirmed) {
  auto combo = makeCombo(false);
  Counter changed;
  combo->CurrentIndexChanged().Attach(changed.handler());

  // Setting the selection on the control directly, then sending the notification its parent would
  // get, mimics a pick made with the mouse.
  SendMessageW(combo->Handle(), CB_SETCURSEL, 2, 0);
  notify(*combo, CBN_SELCHANGE);
  EXPECT_EQ(changed.count, 1);
  // CBN_SELCHANGE alone publishes an index change but leaves the current value empty until the
  // pick is confirmed.
  EXPECT_EQ(combo->CurrentValue(), ListValue()) << "not confirmed yet";
  notify(*combo, CBN_SELENDOK);
  EXPECT_EQ(changed.count, 2);
  EXPECT_EQ(combo->CurrentValue(), ListValue(std::string("체리")));
  // A second confirmation of the same item publishes nothing.
  notify(*combo, CBN_SELENDOK);
  EXPECT_EQ(changed.count, 2) << "confirming the same item of a list again is no change";
}

TEST_F(ComboBoxTest, ADropDownClosedWithoutConfirmingKeepsTheItemPickedLast) {
  auto combo = makeCombo(false);
  ASSERT_TRUE(combo->SetCurrentIndex(0));
  SendMessageW(combo->Handle(), CB_SETCURSEL, 2, 0);
  notify(*combo, CBN_SELCHANGE);
  // The control reverts to index 0 on cancel, yet the widget keeps 2, the item that was picked
  // last.
  SendMessageW(combo->Handle(), CB_SETCURSEL, 0, 0);  // the control falls back on cancel
  notify(*combo, CBN_SELENDCANCEL);
  EXPECT_EQ(combo->CurrentIndex(), 2);
  EXPECT_EQ(combo->CurrentValue(), ListValue(std::string("체리")));
}

TEST_F(ComboBoxTest, TheDownKeyInADropDownListSelectsTheNextItem) {
  auto combo = makeCombo(false);
  ASSERT_TRUE(combo->SetCurrentIndex(0));
  Counter changed;
  combo->CurrentIndexChanged().Attach(changed.handler());
  SetFocus(combo->Handle());
  // An lParam of 1 is a repeat count of one; Down moves from index 0 to 1.
  SendMessageW(combo->Handle(), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(combo->CurrentIndex(), 1);
  EXPECT_EQ(changed.count, 2) << "the change, and again when the closed list confirms it at once";
  EXPECT_EQ(combo->CurrentValue(), ListValue(std::string("바나나")));
  EXPECT_EQ(combo->Property("Value")->Get(), tessel::PropertyValue(std::string("바나나")));
}

TEST_F(ComboBoxTest, ADisabledComboBoxIgnoresTheWheel) {
  auto combo = makeCombo(false);
  ASSERT_TRUE(combo->SetCurrentIndex(1));
  // A negative WHEEL_DELTA in the high word is one notch down.
  const WPARAM down = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
  combo->SetEnabled(false);
  // A disabled box answers the wheel with 0 and keeps its selection.
  EXPECT_EQ(SendMessageW(combo->Handle(), WM_MOUSEWHEEL, down, 0), 0);
  EXPECT_EQ(combo->CurrentIndex(), 1);
  // With the parent disabled, the combo box ignores the wheel even though it is itself enabled.
  composite->SetEnabled(false);
  combo->SetEnabled(true);
  SendMessageW(combo->Handle(), WM_MOUSEWHEEL, down, 0);
  EXPECT_EQ(combo->CurrentIndex(), 1) << "disabled through its parent";
  composite->SetEnabled(true);
  SendMessageW(combo->Handle(), WM_MOUSEWHEEL, down, 0);
  // Once everything is enabled, one notch down moves from index 1 to 2.
  EXPECT_EQ(combo->CurrentIndex(), 2) << "an enabled box takes the wheel";
}

// ---- Typing ----

TEST_F(ComboBoxTest, TypingPublishesEveryChangeAndEditingFinishedOnceAtEnterOrFocusLoss) {
  auto combo = makeCombo(true);
  // The second box only exists to take focus away from the first.
  auto other = makeCombo(true);
  Counter textChanged, finished;
  std::vector<tessel::Key> keysDown;
  combo->TextChanged().Attach(textChanged.handler());
  combo->EditingFinished().Attach(finished.handler());
  combo->KeyDown().Attach([&](tessel::Key key) { keysDown.push_back(key); });
  HWND edit = combo->editHandle();
  SetFocus(edit);

  // Each character sent to the edit field publishes its own text change.
  SendMessageW(edit, WM_CHAR, L'가', 1);
  SendMessageW(edit, WM_CHAR, L'나', 1);
  EXPECT_EQ(textChanged.count, 2);
  EXPECT_EQ(combo->Text(), "가나");
  // Enter finishes editing once and also reaches KeyDown as Key::Return.
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_EQ(finished.count, 1);
  EXPECT_EQ(keysDown, (std::vector<tessel::Key>{tessel::Key::Return}));
  // Losing focus right after Enter finishes nothing more, because no text changed since.
  SetFocus(other->editHandle());
  EXPECT_EQ(finished.count, 1) << "nothing typed since Enter";

  SetFocus(edit);
  SendMessageW(edit, WM_CHAR, L'다', 1);
  SetFocus(other->editHandle());
  EXPECT_EQ(finished.count, 2) << "leaving after typing";
  EXPECT_EQ(textChanged.count, 3);
}

TEST_F(ComboBoxTest, ResizingDoesNotLeaveTheTextSelected) {
  auto combo = makeCombo(true);
  ASSERT_TRUE(combo->SetText("저장경로"));
  // 0 to -1 selects all of the text.
  combo->SetTextSelection(0, -1);
  ASSERT_TRUE(combo->SetBoundsPixels({0, 0, 250, 24}));
  // Starting both values at 1 makes a 0 read back prove that EM_GETSEL wrote them.
  DWORD start = 1, end = 1;
  SendMessageW(combo->editHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
}

// ---- Size hints ----

// The widest text's width in the combo box's font at a DPI, measured on the screen.
std::int64_t widestTextWidth(ComboBox& combo, int dpi, const std::vector<std::wstring>& texts) {
  // Selects the combo box's font for that DPI into the screen context, then restores the old font
  // and releases the context.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, combo.Font()->handleForDPI(dpi));
  std::int64_t widest = 0;
  for (const std::wstring& text : texts) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max<std::int64_t>(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return widest;
}

TEST_F(ComboBoxTest, SizeHintsFromTheWidestItemAtTwoDPIs) {
  const std::wstring longest = L"이 항목은 기본 너비보다 훨씬 더 긴 텍스트입니다";
  model->Insert(1, std::string("이 항목은 기본 너비보다 훨씬 더 긴 텍스트입니다"));
  Size ideal[2];
  const int dpis[2] = {96, 144};
  for (int i = 0; i < 2; ++i) {
    for (bool editable : {true, false}) {
      SCOPED_TRACE(std::to_string(dpis[i]) + (editable ? " editable" : " list"));
      auto combo = makeCombo(editable, dpis[i]);
      auto item = combo->CreateLayoutItem(std::make_shared<tessel::LayoutContext>(dpis[i]));
      auto* sized = dynamic_cast<tessel::comboBoxLayoutItem*>(item.get());
      ASSERT_NE(sized, nullptr);
      // The base size is 30 by 12 dialog units in the combo box's font at this DPI.
      const Size base = systemDialogUnitsToPixels(combo->Font()->handleForDPI(dpis[i]), 30, 12);
      const std::int64_t expectedWidth =
          widestTextWidth(*combo, dpis[i], {L"사과", longest}) + GetSystemMetricsForDpi(SM_CXVSCROLL, dpis[i]) + 8;
      EXPECT_GT(expectedWidth, base.Width) << "the long item is wider than the base";
      // The ideal height is one pixel more than the base height, and the minimum size equals the
      // ideal size.
      EXPECT_EQ(sized->IdealSize(), (Size{expectedWidth, base.Height + 1}));
      EXPECT_EQ(sized->MinSize(), sized->IdealSize());
      // Both kinds can grow horizontally, but only the editable one also claims spare width
      // greedily.
      EXPECT_EQ(sized->LayoutFlags(), editable ? (tessel::HGrowable | tessel::HGreedy) : tessel::HGrowable);
      ideal[i] = sized->IdealSize();
    }
  }
  // 144 dpi is 1.5 times 96 dpi, so the width should scale by about 1.5, within 15 percent.
  EXPECT_NEAR(static_cast<double>(ideal[1].Width), ideal[0].Width * 1.5, ideal[0].Width * 0.15);

  // Short items only: the base width.
  model->SetItems({std::string("가")});
  auto combo = makeCombo(false, 96);
  auto item = combo->CreateLayoutItem(std::make_shared<tessel::LayoutContext>(96));
  EXPECT_EQ(dynamic_cast<tessel::comboBoxLayoutItem&>(*item).IdealSize().Width,
            systemDialogUnitsToPixels(combo->Font()->handleForDPI(96), 30, 12).Width);
}

// ---- Saved state ----

TEST_F(ComboBoxTest, TheSelectionIsSavedAndRestored) {
  MemorySettings settings;
  form->SetName("form");
  composite->SetName("rows");
  auto combo = makeCombo(false);
  combo->SetName("fruit");
  ASSERT_TRUE(combo->SetCurrentIndex(2));
  ASSERT_TRUE(combo->SaveState());
  // The key joins the form, composite and combo box names with slashes, and the index is stored as
  // decimal text.
  EXPECT_EQ(settings.values["form/rows/fruit"], "2");

  ASSERT_TRUE(combo->SetCurrentIndex(0));
  ASSERT_TRUE(combo->RestoreState());
  EXPECT_EQ(combo->CurrentIndex(), 2);

  // An empty value, a non-number and a number with trailing characters are all ignored: restoring
  // still succeeds and the index stays at 2.
  for (const char* unreadable : {"", "x", "1x"}) {
    settings.values["form/rows/fruit"] = unreadable;
    ASSERT_TRUE(combo->RestoreState()) << unreadable;
    EXPECT_EQ(combo->CurrentIndex(), 2) << "'" << unreadable << "' is ignored";
  }
}

TEST_F(ComboBoxTest, ASavedIndexOutOfRangeIsIgnoredAndTheWidgetsAfterItAreRestored) {
  MemorySettings settings;
  form->SetName("form");
  composite->SetName("rows");
  auto first = makeCombo(false);
  auto second = makeCombo(false);
  first->SetName("first");
  second->SetName("second");
  first->SetPersistent(true);
  second->SetPersistent(true);
  ASSERT_TRUE(first->SetCurrentIndex(1));
  Counter changed;
  first->CurrentIndexChanged().Attach(changed.handler());

  // An out-of-range saved index is ignored without reaching the control or publishing, and
  // restoring the composite still reaches the widget after it.
  for (const char* outOfRange : {"3", "99", "-2"}) {
    SCOPED_TRACE(outOfRange);
    settings.values["form/rows/first"] = outOfRange;  // saved when the model had more items
    settings.values["form/rows/second"] = "2";
    // Resetting the second box to 0 on each pass makes its restore to 2 visible.
    ASSERT_TRUE(second->SetCurrentIndex(0));
    first->selectionsSent.clear();
    changed.count = 0;

    EXPECT_TRUE(composite->RestoreState());
    EXPECT_TRUE(first->selectionsSent.empty()) << "the index reached the control";
    EXPECT_EQ(first->CurrentIndex(), 1) << "the selection stays";
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(second->CurrentIndex(), 2) << "the next widget is restored";
  }

  // No selection (-1) is a valid saved state.
  settings.values["form/rows/first"] = "-1";
  // A saved -1 restores to having no selection.
  EXPECT_TRUE(first->RestoreState());
  EXPECT_EQ(first->CurrentIndex(), -1);
}

TEST_F(ComboBoxTest, WithoutASettingsStoreNothingIsSavedOrRestored) {
  auto combo = makeCombo(false);
  auto saved = combo->SaveState();
  ASSERT_FALSE(saved);
  // Saving fails with an error when there is no settings store.
  EXPECT_EQ(saved.error().Message(), "App().Settings() must not be nil");
}

}  // namespace
