// The combo box: creation and sub-classing of its edit field, the model's
// items as control strings, the selection notifications, persistence and the
// size hint.
#include "tessel/combobox.h"

#include <algorithm>
#include <charconv>

#include "sysbind/gdi32.h"
#include "sysbind/text.h"
#include "sysbind/user32.h"
#include "tessel/application.h"
#include "tessel/font.h"
#include "tessel/form.h"
#include "tessel/windowdc.h"
#include "tessel/windowtext.h"

namespace tessel {

namespace {

// WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL and the kind; InitWidget adds WS_CHILD.
constexpr DWORD comboBoxBaseStyle = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL;

// The size hint's base in dialog units.
constexpr Size comboBoxBaseSizeDialogUnits{30, 12};

// The control identifier the system gives the edit field of a combo box.
constexpr int comboBoxEditId = 1001;

}  // namespace

bool ComboBox::Editable() const {
  return (static_cast<DWORD>(sysbind::GetWindowLong(Handle(), GWL_STYLE)) & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST;
}

// ---- Model ----

void ComboBox::SetModel(std::shared_ptr<ListModel> model) {
  detachModel();
  model_ = std::move(model);
  attachModel();
  resetItems();
}

void ComboBox::SetFormat(std::string format) {
  format_ = std::move(format);
  resetItems();
}

void ComboBox::SetPrecision(int precision) {
  precision_ = precision;
  resetItems();
}

void ComboBox::attachModel() {
  if (!model_) return;
  itemsResetHandlerHandle_ = model_->ItemsReset().Attach([this] { resetItems(); });
  itemChangedHandlerHandle_ = model_->ItemChanged().Attach([this](int index) { changeItem(index); });
  itemsInsertedHandlerHandle_ = model_->ItemsInserted().Attach([this](int from, int to) { insertItems(from, to); });
  itemsRemovedHandlerHandle_ = model_->ItemsRemoved().Attach([this](int from, int to) { removeItems(from, to); });
}

void ComboBox::detachModel() {
  if (!model_) return;
  model_->ItemsReset().Detach(itemsResetHandlerHandle_);
  model_->ItemChanged().Detach(itemChangedHandlerHandle_);
  model_->ItemsInserted().Detach(itemsInsertedHandlerHandle_);
  model_->ItemsRemoved().Detach(itemsRemovedHandlerHandle_);
  itemsResetHandlerHandle_ = itemChangedHandlerHandle_ = itemsInsertedHandlerHandle_ = itemsRemovedHandlerHandle_ = -1;
}

void ComboBox::resetItems() {
  (void)sysbind::SendMessage(Handle(), CB_RESETCONTENT, 0, 0);
  // The control forgot its selection with its strings.
  const bool hadCurrent = prevCurIndex_ != -1;
  prevCurIndex_ = -1;
  selChangeIndex_ = -1;
  currentValue_ = {};
  insertStrings(0, model_ ? model_->ItemCount() - 1 : -1);
  itemsChanged();
  if (hadCurrent) currentIndexChangedPublisher_.Publish();
}

void ComboBox::insertStrings(int from, int to) {
  for (int i = from; i <= to; ++i) {
    const std::wstring text = sysbind::ToUtf16(itemString(i));
    (void)sysbind::SendMessage(Handle(), CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void ComboBox::insertItems(int from, int to) {
  insertStrings(from, to);
  // Items inserted at or before the current one move it down by their number.
  const int count = to - from + 1;
  if (selChangeIndex_ >= from) selChangeIndex_ += count;
  if (prevCurIndex_ >= from && count > 0) {
    prevCurIndex_ += count;
    (void)sysbind::SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(prevCurIndex_), 0);
    itemsChanged();
    currentIndexChangedPublisher_.Publish();
    return;
  }
  itemsChanged();
}

void ComboBox::removeItems(int from, int to) {
  for (int i = from; i <= to; ++i) (void)sysbind::SendMessage(Handle(), CB_DELETESTRING, static_cast<WPARAM>(from), 0);
  // A pick among the removed items is gone; one after them moves up.
  const int count = to - from + 1;
  if (selChangeIndex_ > to) selChangeIndex_ -= count;
  else if (selChangeIndex_ >= from) selChangeIndex_ = -1;
  bool moved = false;
  if (prevCurIndex_ > to) {
    prevCurIndex_ -= count;
    moved = true;
  } else if (prevCurIndex_ >= from) {
    // The current item went: none is current (as SetCurrentIndex(-1) would leave it).
    prevCurIndex_ = -1;
    currentValue_ = {};
    moved = true;
  }
  if (moved)
    (void)sysbind::SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(prevCurIndex_), 0);
  itemsChanged();
  if (moved) currentIndexChangedPublisher_.Publish();
}

void ComboBox::changeItem(int index) {
  const bool wasSelected = CurrentIndex() == index;
  (void)sysbind::SendMessage(Handle(), CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  insertStrings(index, index);
  itemsChanged();
  if (wasSelected) (void)sysbind::SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // The current item has a new value: bound values follow it.
  if (index == prevCurIndex_) {
    currentValue_ = model_->Value(index);
    currentIndexChangedPublisher_.Publish();
  }
}

void ComboBox::itemsChanged() {
  maxItemTextWidth_ = calculateMaxItemTextWidth();
  RequestLayout();
}

std::string ComboBox::itemString(int index) const {
  if (!model_ || index < 0 || index >= model_->ItemCount()) return {};
  return listValueText(model_->Value(index), format_, precision_);
}

std::int64_t ComboBox::calculateMaxItemTextWidth() {
  WindowDC dc(Handle());
  if (!dc) {
    (void)newError("GetDC failed");
    return -1;
  }
  tessel::Font* font = Font();
  SelectedObject selected(dc.Get(), font ? font->handleForDPI(DPI()) : nullptr);
  std::int64_t widest = 0;
  const int count = model_ ? model_->ItemCount() : 0;
  for (int i = 0; i < count; ++i) {
    const std::wstring text = sysbind::ToUtf16(itemString(i));
    SIZE extent{};
    if (!sysbind::GetTextExtentPoint32(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent)) {
      (void)newError("GetTextExtentPoint32 failed");
      return -1;
    }
    widest = std::max<std::int64_t>(widest, extent.cx);
  }
  return widest;
}

void ComboBox::applyFont(tessel::Font* font) {
  WidgetBase::applyFont(font);
  if (!model_) return;
  itemsChanged();
}

// ---- Selection and text ----

int ComboBox::CurrentIndex() const { return static_cast<int>(sysbind::SendMessage(Handle(), CB_GETCURSEL, 0, 0)); }

int ComboBox::itemCount() const { return static_cast<int>(sysbind::SendMessage(Handle(), CB_GETCOUNT, 0, 0)); }

Result<void> ComboBox::SetCurrentIndex(int index) {
  // Checked before the control sees it: the system clears the selection on an
  // index out of range, which would leave the control and prevCurIndex apart.
  if (index < -1 || index >= itemCount()) return newError("invalid index");
  const auto answer = static_cast<int>(sysbind::SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0));
  if (answer != index) return newError("invalid index");
  if (index != prevCurIndex_) {
    currentValue_ = index == -1 || !model_ ? ListValue{} : model_->Value(index);
    prevCurIndex_ = index;
    currentIndexChangedPublisher_.Publish();
  }
  return Ok();
}

PropertyValue ComboBox::propertyValueAt(int index) const {
  if (!model_ || index < 0 || index >= model_->ItemCount()) return {};
  const ListValue value = model_->Value(index);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  // Kinds a property cannot hold show as their item text.
  return itemString(index);
}

Result<void> ComboBox::selectPropertyValue(const PropertyValue& value) {
  const int count = model_ ? model_->ItemCount() : 0;
  for (int i = 0; i < count; ++i)
    if (propertyValueAt(i) == value) return SetCurrentIndex(i);
  return SetCurrentIndex(-1);
}

std::string ComboBox::Text() const { return windowText(Handle()); }

Result<void> ComboBox::SetText(std::string_view text) { return setWindowText(Handle(), text); }

void ComboBox::SetTextSelection(int start, int end) {
  (void)sysbind::SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(start, end));
}

// ---- Persistence ----

Result<void> ComboBox::SaveState() { return WriteState(std::to_string(CurrentIndex())); }

Result<void> ComboBox::RestoreState() {
  Result<std::string> saved = ReadState();
  if (!saved) return saved.error();
  int index = 0;
  const char* end = saved->data() + saved->size();
  const auto [stop, failure] = std::from_chars(saved->data(), end, index);
  // No integer (or nothing saved), or an index the items no longer have: the selection stays.
  if (saved->empty() || failure != std::errc() || stop != end) return Ok();
  if (index < -1 || index >= itemCount()) return Ok();
  return SetCurrentIndex(index);
}

// ---- Layout ----

std::unique_ptr<LayoutItem> ComboBox::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  const tessel::Size base = dialogBaseUnitsToPixels(comboBoxBaseSizeDialogUnits);
  if (model_ && maxItemTextWidth_ <= 0) maxItemTextWidth_ = calculateMaxItemTextWidth();
  const int scrollBar = sysbind::GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(ctx->DPI()));
  const tessel::Size ideal = comboBoxIdealSize(base, maxItemTextWidth_, scrollBar);
  return std::make_unique<comboBoxLayoutItem>(std::move(ctx), comboBoxLayoutFlags(Editable()), ideal);
}

// ---- Messages ----

LRESULT ComboBox::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_WINDOWPOSCHANGED:
      if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) == 0 && Editable()) {
        // The control selects its whole text when resized; that is not the user's selection.
        const LRESULT result = WidgetBase::WndProc(hwnd, msg, wParam, lParam);
        SetTextSelection(0, 0);
        return result;
      }
      break;

    case WM_COMMAND: {
      // Only the notifications the parent forwards from this control; the
      // edit field's own EN_… messages to the control pass through.
      if (reinterpret_cast<HWND>(lParam) != Handle()) break;
      const int selection = CurrentIndex();
      switch (HIWORD(wParam)) {
        case CBN_SELCHANGE:
          selChangeIndex_ = selection;
          currentIndexChangedPublisher_.Publish();
          break;
        case CBN_EDITCHANGE:
          editing_ = true;
          selChangeIndex_ = -1;
          textChangedPublisher_.Publish();
          break;
        case CBN_SELENDOK:
          if (Editable() || selection != prevCurIndex_) {
            currentValue_ = selection < 0 || !model_ ? ListValue{} : model_->Value(selection);
            currentIndexChangedPublisher_.Publish();
            prevCurIndex_ = selection;
            return 0;
          }
          selChangeIndex_ = -1;
          break;
        case CBN_SELENDCANCEL:
          // A drop-down closed without confirming keeps the item picked last.
          if (selChangeIndex_ != -1) {
            if (model_ && selChangeIndex_ < model_->ItemCount()) (void)SetCurrentIndex(selChangeIndex_);
            selChangeIndex_ = -1;
          }
          break;
        default:
          break;
      }
      break;
    }

    case WM_MOUSEWHEEL:
      // The wheel must not change a disabled box.
      if (!Enabled()) return 0;
      break;

    default:
      break;
  }
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

void ComboBox::finishEditing() {
  editing_ = false;
  editingFinishedPublisher_.Publish();
}

bool ComboBox::handleEditMessage(HWND /*hwnd*/, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      invalidateBorderInParent();
      if (msg == WM_KILLFOCUS && editing_) finishEditing();
      return false;

    case WM_GETDLGCODE: {
      // In a dialog with a default button, Enter belongs to that button unless the user is typing.
      auto* dialog = dynamic_cast<Dialogish*>(ancestor(*this));
      if (!editing_ && dialog && dialog->DefaultButton()) return false;
      if (wParam != VK_RETURN) return false;
      *result = DLGC_WANTALLKEYS;
      return true;
    }

    case WM_SYSKEYDOWN:
      // Alt+key in the field: the combo box's menu shortcuts.
      if (!handleSysKeyDown(wParam, lParam)) return false;
      *result = 0;
      return true;

    case WM_KEYDOWN:
    case WM_KEYUP: {
      // Enter in an open drop-down confirms the pick; it is no key of ours.
      const bool dropped = sysbind::SendMessage(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
      if (wParam == VK_RETURN && dropped) return false;
      if (msg == WM_KEYUP) {
        publishKeyUp(static_cast<Key>(wParam));
        return false;
      }
      handleKeyDown(wParam, lParam);
      if (wParam == VK_RETURN && editing_) finishEditing();
      return false;
    }

    default:
      return false;
  }
}

LRESULT CALLBACK comboBoxEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* combo = reinterpret_cast<ComboBox*>(sysbind::GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!combo) return sysbind::DefWindowProc(hwnd, msg, wParam, lParam);
  const WNDPROC previous = combo->editOrigWndProcPtr_;
  LRESULT result = 0;
  const bool answered = GuardFaults([&] { return combo->handleEditMessage(hwnd, msg, wParam, lParam, &result); }, false);
  if (answered) return result;
  return sysbind::CallWindowProc(previous, hwnd, msg, wParam, lParam);
}

void ComboBox::subclassEdit() {
  if (!Editable()) return;
  editHandle_ = sysbind::GetDlgItem(Handle(), comboBoxEditId);
  if (!editHandle_) return;
  (void)sysbind::SetWindowLongPtr(editHandle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editOrigWndProcPtr_ = reinterpret_cast<WNDPROC>(
      sysbind::SetWindowLongPtr(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&comboBoxEditWndProc)));
}

ComboBox::~ComboBox() { ComboBox::Dispose(); }

void ComboBox::Dispose() {
  // The edit field may outlive this object by a few messages: it gets its own procedure back first.
  if (editHandle_) {
    if (sysbind::GetWindowLongPtr(editHandle_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&comboBoxEditWndProc))
      (void)sysbind::SetWindowLongPtr(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editOrigWndProcPtr_));
    (void)sysbind::SetWindowLongPtr(editHandle_, GWLP_USERDATA, 0);
    editHandle_ = nullptr;
  }
  detachModel();
  WidgetBase::Dispose();
}

// ---- Creation ----

Result<void> InitComboBox(ComboBox* combo, Window* parent, bool editable) {
  const DWORD kind = editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
  if (Result<void> made = InitWidget(combo, parent, comboBoxWindowClass, comboBoxBaseStyle | kind, 0); !made)
    return made;
  combo->subclassEdit();
  combo->MustRegisterProperty("Value", NewProperty([combo] { return combo->propertyValueAt(combo->CurrentIndex()); },
                                                   [combo](const PropertyValue& value) {
                                                     return combo->selectPropertyValue(value);
                                                   },
                                                   combo->currentIndexChangedPublisher_.Event()));
  return Ok();
}

Result<Owned<ComboBox>> NewComboBox(Window* parent) {
  Owned<ComboBox> combo(new ComboBox());
  if (Result<void> made = InitComboBox(combo.get(), parent, true); !made) return made.error();
  return combo;
}

Result<Owned<ComboBox>> NewDropDownBox(Window* parent) {
  Owned<ComboBox> combo(new ComboBox());
  if (Result<void> made = InitComboBox(combo.get(), parent, false); !made) return made.error();
  return combo;
}

}  // namespace tessel
