// ComboBox: the system "COMBOBOX" control over a list model. Editable combo
// boxes (a drop-down with an edit field) and drop-down lists (pick only).
// Item values become texts as listValueText says; the widest item sizes the
// control. The control's selection notifications become the current-index,
// text and editing-finished events; the edit field of an editable box is
// sub-classed to report the end of editing and the keys. "Value" is a
// bindable property holding the current item's value (integers and texts as
// they are, other kinds as their item text).
//
// Ownership: the caller owns the combo box (Owned<ComboBox>); the model is
// shared. Threads: the user-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "tessel/comboboxitems.h"
#include "tessel/container.h"
#include "tessel/listmodel.h"
#include "tessel/widget.h"

namespace tessel {

inline constexpr wchar_t comboBoxWindowClass[] = L"COMBOBOX";

class ComboBox : public WidgetBase,
                 public ComboBoxish,
                 public Persistable,
                 public TextSelectable,
                 public NeedsWmSizer {
 public:
  // Deleted without Owned<T>, it still leaves nothing pointing to it: the
  // edit field and the model's events are let go as Dispose lets them go.
  ~ComboBox() override;

  // Whether the user can type (not a drop-down list).
  bool Editable() const;

  // The model (null: no items); the control's items follow its events.
  const std::shared_ptr<ListModel>& Model() const noexcept { return model_; }
  void SetModel(std::shared_ptr<ListModel> model);
  // The item format and the decimals of rationals (listValueText); both refill the items.
  void SetFormat(std::string format);
  void SetPrecision(int precision);

  // CB_GETCURSEL: the selected item, -1 for none.
  int CurrentIndex() const;
  // Selects the item (-1: none) and publishes the change when the index
  // differs from the last one reported. The model's changes keep the current
  // item current: the change is published when its index moves, when it
  // gets a new value, and when it is removed (then none is current). Error "invalid index" for an index
  // below -1 or past the last item (the selection stays) or when the control
  // refuses, nothing published.
  Result<void> SetCurrentIndex(int index);
  // The value of the item last reported current; none without one.
  const ListValue& CurrentValue() const noexcept { return currentValue_; }

  // The text of the edit field (or of the selected item of a drop-down list).
  std::string Text() const;
  Result<void> SetText(std::string_view text);
  // CB_SETEDITSEL with start and end in the low and high 16 bits.
  void SetTextSelection(int start, int end) override;

  Event& CurrentIndexChanged() noexcept { return currentIndexChangedPublisher_.Event(); }
  Event& TextChanged() noexcept { return textChangedPublisher_.Event(); }
  Event& EditingFinished() noexcept { return editingFinishedPublisher_.Event(); }

  // ---- Persistable: the selected index in decimal ----
  bool Persistent() const override { return persistent_; }
  void SetPersistent(bool value) override { persistent_ = value; }
  Result<void> SaveState() override;
  // Selects the saved index; a text that is no integer, or an index out of
  // range, is ignored (no error: the widgets after it are restored too).
  Result<void> RestoreState() override;

  bool NeedsWmSize() const override { return true; }
  // At least 30 × 12 dialog units, as wide as the widest item needs.
  std::unique_ptr<LayoutItem> CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) override;
  // Measures the items again for the new font and requests a layout.
  void applyFont(tessel::Font* font) override;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Gives the edit field its own procedure back, then the widget's disposal.
  void Dispose() override;

  // The text of the model's item at index.
  std::string itemString(int index) const;
  // The width in pixels of the widest item text in the control's font at its
  // DPI; -1 when measuring failed (errors "GetDC failed", "GetTextExtentPoint32 failed").
  std::int64_t calculateMaxItemTextWidth();
  // The edit field of an editable combo box, else null.
  HWND editHandle() const noexcept { return editHandle_; }

 protected:
  ComboBox() = default;

 private:
  friend Result<void> InitComboBox(ComboBox* combo, Window* parent, bool editable);
  friend Result<Owned<ComboBox>> NewComboBox(Window* parent);
  friend Result<Owned<ComboBox>> NewDropDownBox(Window* parent);
  friend LRESULT CALLBACK comboBoxEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // The number of items in the control (CB_GETCOUNT).
  int itemCount() const;
  // The model's value at index as the "Value" property shows it.
  PropertyValue propertyValueAt(int index) const;
  // Selects the first item whose property value is the given one (none: -1).
  Result<void> selectPropertyValue(const PropertyValue& value);
  // Model events: the control's strings follow.
  void attachModel();
  void detachModel();
  void resetItems();
  // The control's strings for the model's items from..to, nothing more.
  void insertStrings(int from, int to);
  // Model events: the strings, and the current index and value kept on the same item.
  void insertItems(int from, int to);
  void removeItems(int from, int to);
  void changeItem(int index);
  // The items were measured anew: the size hint may have changed.
  void itemsChanged();
  // Sub-classes the edit field of an editable combo box.
  void subclassEdit();
  // The edit field's part of key and focus messages; true when the message is
  // answered (result in *result) instead of going to the previous procedure.
  bool handleEditMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void finishEditing();

  std::shared_ptr<ListModel> model_;
  std::string format_;
  int precision_ = 2;
  int itemsResetHandlerHandle_ = -1;
  int itemChangedHandlerHandle_ = -1;
  int itemsInsertedHandlerHandle_ = -1;
  int itemsRemovedHandlerHandle_ = -1;
  std::int64_t maxItemTextWidth_ = 0;  // pixels; 0 or less: not measured yet
  ListValue currentValue_;
  int prevCurIndex_ = -1;
  int selChangeIndex_ = -1;
  EventPublisher currentIndexChangedPublisher_;
  EventPublisher textChangedPublisher_;
  EventPublisher editingFinishedPublisher_;
  HWND editHandle_ = nullptr;
  WNDPROC editOrigWndProcPtr_ = nullptr;
  bool editing_ = false;
  bool persistent_ = false;
};

// An editable combo box (CBS_DROPDOWN) at the end of parent's children; error "parent cannot be nil".
Result<Owned<ComboBox>> NewComboBox(Window* parent);
// A drop-down list (CBS_DROPDOWNLIST): the user picks, never types.
Result<Owned<ComboBox>> NewDropDownBox(Window* parent);
// Makes combo's control in parent, sub-classes its edit field and registers "Value".
Result<void> InitComboBox(ComboBox* combo, Window* parent, bool editable);

// The procedure of an editable combo box's edit field; the combo box is found
// through the field's GWLP_USERDATA.
LRESULT CALLBACK comboBoxEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace tessel
