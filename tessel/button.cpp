/*
 * Wraps the system's button control: the text and the check state are read from and written to the
 * control, and the image's handle is handed to it with BM_SETIMAGE. Changes publish events through
 * four publishers, which the registered "Checked", "Image" and "Text" properties use as their
 * change events. WndProc raises the text-changed event on WM_SETTEXT and turns BN_CLICKED into
 * Clicked, or into an action's trigger when no control sent it. initButtonWidget must create the
 * control before initButton, because the property getters read from the control's handle.
 */
#include "tessel/button.h"

#include "sysbind/user32.h"
#include "tessel/actionregistry.h"
#include "tessel/bitmap.h"
#include "tessel/action.h"
#include "tessel/buttonlayoutitem.h"
#include "tessel/graphicseffect.h"
#include "tessel/icon.h"
#include "tessel/iconcache.h"
#include "tessel/windowtext.h"

namespace tessel {

namespace {

// The base size of every button, in dialog units.
constexpr Size buttonBaseSizeDialogUnits{50, 14};

// A property value as a value that may stand for an image; "invalid type" for any other.
Result<ImageValue> imageValueFrom(const PropertyValue& value) {
  // An empty value becomes an empty ImageValue, which clears the image; names and numbers stay
  // unresolved until ImageFrom turns them into an image.
  if (std::holds_alternative<std::monostate>(value)) return ImageValue{};
  if (const auto* image = std::get_if<std::shared_ptr<Image>>(&value)) return ImageValue{*image};
  if (const auto* name = std::get_if<std::string>(&value)) return ImageValue{*name};
  if (const auto* number = std::get_if<std::int64_t>(&value)) return ImageValue{*number};
  return newError("invalid type");
}

}  // namespace

std::string Button::Text() const { return windowText(Handle()); }

Result<void> Button::SetText(std::string_view text) {
  // Comparing first avoids a message and a layout request when nothing changes.
  if (Text() == text) return Ok();
  // The text-changed event is not published here; WndProc publishes it when the control receives
  // WM_SETTEXT.
  if (Result<void> set = setWindowText(Handle(), text); !set) return set;
  RequestLayout();
  return Ok();
}

// BST_INDETERMINATE, like BST_UNCHECKED, gives false.
bool Button::Checked() const { return sysbind::SendMessage(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Button::SetChecked(bool checked) {
  // The guard keeps CheckedChanged quiet for an unchanged state; setChecked itself always
  // publishes.
  if (checked != Checked()) setChecked(checked);
}

void Button::setChecked(bool checked) {
  (void)sysbind::SendMessage(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  checkedChangedPublisher_.Publish();
}

// On any error the function returns before BM_SETIMAGE, so the control and image_ keep the
// previous image.
Result<void> Button::SetImage(std::shared_ptr<tessel::Image> image) {
  // The handle and its kind: a bitmap's own, an icon's for the DPI, any other image drawn into a cached bitmap.
  HANDLE handle = nullptr;
  WPARAM type = IMAGE_BITMAP;
  if (image) {
    if (auto* bitmap = dynamic_cast<Bitmap*>(image.get())) {
      handle = bitmap->handle();
    } else if (auto* icon = dynamic_cast<Icon*>(image.get())) {
      // An icon is asked for the handle that matches the button's DPI, so a DPI change needs a new
      // handle.
      Result<HICON> iconHandle = icon->handleForDPIWithError(DPI());
      if (!iconHandle) return iconHandle.error();
      handle = *iconHandle;
      type = IMAGE_ICON;
    } else {
      // Any other kind of image is drawn into a bitmap kept by the shared icon cache; image_ still
      // holds the original image.
      Result<std::shared_ptr<Bitmap>> cached = sharedIconCache().Bitmap(image, DPI());
      if (!cached) return cached.error();
      handle = (*cached)->handle();
    }
  }

  (void)sysbind::SendMessage(Handle(), BM_SETIMAGE, type, reinterpret_cast<LPARAM>(handle));
  // image_ is kept so that ApplyDPI can build the handle again at a new DPI.
  image_ = std::move(image);
  RequestLayout();
  imageChangedPublisher_.Publish();
  return Ok();
}

Result<void> Button::SaveState() { return WriteState(Checked() ? "true" : "false"); }

Result<void> Button::RestoreState() {
  Result<std::string> state = ReadState();
  if (!state) return state.error();
  // Any stored text other than "true", the empty string included, unchecks the button.
  SetChecked(*state == "true");
  return Ok();
}

void Button::ApplyDPI(int dpi) {
  // The base class applies the font first; then SetImage rebuilds the handle, and its error is
  // ignored, so the previous handle stays on failure.
  WidgetBase::ApplyDPI(dpi);
  (void)SetImage(image_);
}

Size Button::idealSize() const {
  const tessel::Size base = dialogBaseUnitsToPixels(buttonBaseSizeDialogUnits);
  // Without text the control's own ideal size is not asked for.
  if (Text().empty()) return base;
  SIZE ideal{};
  (void)sysbind::SendMessage(Handle(), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
  // For example, with a base of 75 × 23 pixels and a control ideal size of 90 × 20, the hint is 90
  // × 23.
  return buttonIdealSize(base, true, {ideal.cx, ideal.cy});
}

std::unique_ptr<LayoutItem> Button::CreateLayoutItem(std::shared_ptr<LayoutContext> ctx) {
  // The hint is computed once here; the item uses it both as its ideal size and as its minimum
  // size.
  return std::make_unique<buttonLayoutItem>(std::move(ctx), idealSize());
}

LRESULT Button::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      // Before the control takes the text: handlers still read the previous one.
      textChangedPublisher_.Publish();
      break;

    case WM_COMMAND:
      // The control's handle comes in lParam for control notifications; a menu command has zero
      // there.
      if (HIWORD(wParam) == BN_CLICKED) {
        if (lParam == 0) {
          // A command without a control: a menu or accelerator's action.
          if (std::shared_ptr<Action> action = idToAction().Find(LOWORD(wParam))) action->raiseTriggered();
        } else {
          raiseClicked();
        }
      }
      break;

    default:
      break;
  }
  // Every message, handled or not, still reaches the base procedure.
  return WidgetBase::WndProc(hwnd, msg, wParam, lParam);
}

void Button::initButton() {
  // The lambdas capture this, so the properties are valid only as long as the button exists.
  MustRegisterProperty("Checked", NewBoolProperty([this] { return Checked(); },
                                                  [this](bool checked) {
                                                    SetChecked(checked);
                                                    return Ok();
                                                  },
                                                  checkedChangedPublisher_.Event()));
  // The getter returns the resolved image, not the name or number it was set from.
  MustRegisterProperty("Image", NewProperty([this] { return PropertyValue(image_); },
                                            [this](const PropertyValue& value) -> Result<void> {
                                              Result<ImageValue> imageValue = imageValueFrom(value);
                                              if (!imageValue) return imageValue.error();
                                              Result<std::shared_ptr<tessel::Image>> image = ImageFrom(*imageValue);
                                              if (!image) return image.error();
                                              return SetImage(*image);
                                            },
                                            imageChangedPublisher_.Event()));
  MustRegisterProperty("Text", NewProperty([this] { return PropertyValue(Text()); },
                                           [this](const PropertyValue& value) {
                                             const auto* text = std::get_if<std::string>(&value);
                                             // A value that is not a string sets empty text.
                                             return SetText(text ? *text : std::string());
                                           },
                                           textChangedPublisher_.Event()));
}

Result<void> initButtonWidget(Button* button, Window* parent, DWORD style) {
  // If the control cannot be made, no properties are registered and no effects are added.
  if (Result<void> made = InitWidget(button, parent, buttonWindowClass, style, 0); !made) return made;
  button->initButton();
  // Only the effects that are set: an unset one is no error, and asking the list would make one.
  for (WidgetGraphicsEffect* effect : {activeWidgetEffect(), focusedWidgetEffect()})
    if (effect) (void)button->GraphicsEffects()->Add(effect);
  return Ok();
}

}  // namespace tessel
