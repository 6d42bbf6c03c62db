// FormBase: the common implementation of forms. A form is a top-level window
// whose children and layout live in a client composite that fills its client
// area; it owns a layout performer thread (layoutperformer.h), feeds it
// snapshot trees when its size or contents change, applies results that come
// back inside the sizing loop itself, and runs the message loop of its thread.
//
// Files: formbase.cpp (set-up, showing, running, geometry, icon, closing),
// formwndproc.cpp (the window procedure and DPI changes), mainloop.cpp (the
// message loop), formkeys.cpp (key pre-processing).
//
// Ownership. The form owns its client composite, its layout performer and
// its taskbar progress indicator. Dispose tells the performer to quit and
// releases the indicator before the native window goes; the owner form, the
// icon and the stopwatch are shared or borrowed, never owned.
//
// Threads. Everything runs on the form's (the user-interface) thread, except
// the performer thread, which reaches the form only through the five
// hand-over points of LayoutPerformer and the window group's queue of pending
// layout results.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "tessel/composite.h"
#include "tessel/container.h"
#include "tessel/form.h"
#include "tessel/image.h"
#include "tessel/layoutperformer.h"
#include "tessel/progressindicator.h"
#include "tessel/stopwatch.h"
#include "tessel/windowbase.h"

namespace tessel {

class FormBase : public WindowBase,
                 public virtual Form,
                 public virtual Container,
                 public Persistable,
                 private WidgetListObserver {
 public:
  ~FormBase() override;

  // ---- Form ----
  FormBase* AsFormBase() noexcept override { return this; }
  // Client composite, list observer, "Icon" and "Title", the taskbar message
  // filter and the layout performer; fails when the composite cannot be made.
  Result<void> init() override;
  // proposedSize from the current and minimum size, the saved placement (when
  // persistent and a settings store exists), then SetVisible(true).
  void Show() override;
  // Before a hidden form appears, its first layout is computed and applied
  // on this thread (layOutBeforeShow); then WindowBase::SetVisible.
  void SetVisible(bool visible) override;
  // Disables the owner, publishes Starting, applies bounds and a first
  // layout, resumes drawing and runs the message loop; returns its result.
  int Run() override;
  // Sends WM_CLOSE; the result of the closing is the handlers' business.
  Result<void> Close() override;
  CloseEvent& Closing() override { return closingPublisher_.Event(); }
  tessel::Event& Activating() override { return activatingPublisher_.Event(); }
  tessel::Event& Deactivating() override { return deactivatingPublisher_.Event(); }
  tessel::Event& Starting() override { return startingPublisher_.Event(); }
  tessel::Event& TitleChanged() override { return titleChangedPublisher_.Event(); }
  tessel::Event& IconChanged() override { return iconChangedPublisher_.Event(); }
  // Raised on closing when the state could not be saved (the form closes all the same).
  ErrorEvent& StateSaveFailed() noexcept { return stateSaveFailedPublisher_.Event(); }
  int inProgressEventCount() const override { return inProgressEventCount_; }
  // Hands a snapshot of the client composite's tree for proposedSize to the
  // performer (growing the window to the layout's minimum first); false
  // without a performer, or inside the sizing loop unless started from it.
  bool startLayout() override;
  void scheduleLayout() override { layoutScheduled_ = true; }
  // PublishObserver: counts events in progress; the outermost end starts a scheduled layout.
  void PublishStarted() override { ++inProgressEventCount_; }
  void PublishFinished() override;

  // ---- Container: those of the client composite ----
  ContainerBase* AsContainerBase() noexcept override { return clientComposite_.get(); }
  WidgetList* Children() noexcept override { return clientComposite_ ? clientComposite_->Children() : nullptr; }
  tessel::Layout* Layout() const override { return clientComposite_ ? clientComposite_->Layout() : nullptr; }
  // Error "clientComposite not initialized" without a composite.
  Result<void> SetLayout(tessel::Layout* layout) override;
  // The same, handing the composite ownership of the layout.
  Result<void> SetLayout(std::unique_ptr<tessel::Layout> layout);
  int DPI() const override { return WindowBase::DPI(); }
  void RequestLayout() override { WindowBase::RequestLayout(); }

  // ---- Window overrides ----
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Quits the performer and drops the progress indicator, then WindowBase::Dispose.
  void Dispose() override;
  // Grows r to the layout's minimum window size, moves the window and records proposedSize.
  Result<void> SetBoundsPixels(Rectangle r) override;
  bool Suspended() const override { return suspended_; }
  // Passes the flag to the client composite; the form's own window keeps drawing.
  void SetSuspended(bool suspended) override;
  Brush* Background() const override { return clientComposite_ ? clientComposite_->Background() : nullptr; }
  PopupMenu* ContextMenu() const override { return clientComposite_ ? clientComposite_->ContextMenu() : nullptr; }
  Point ContextMenuLocation() const override;
  void applyEnabled(bool enabled) override;
  void applyFont(tessel::Font* font) override;
  void ApplySysColors() override;

  // ---- Persistable: the placement, and the client composite's state ----
  // The client composite's flag.
  bool Persistent() const override;
  void SetPersistent(bool value) override;
  // The composite's state, then the window placement as ten numbers. Error
  // "GetWindowPlacement", or the composite's or the store's error.
  Result<void> SaveState() override;
  // The saved placement (a fixed-size form keeps its layout's minimum size),
  // then the composite's state; nothing for an empty text, nothing during a
  // restore already running. Errors: the store's, the text's, "SetWindowPlacement".
  Result<void> RestoreState() override;

  // ---- Form internals ----
  Composite* clientComposite() const noexcept { return clientComposite_.get(); }
  // The owner form (disabled while this form runs), or null. Not owned.
  tessel::Form* Owner() const noexcept { return owner_; }
  void SetOwner(tessel::Form* owner) noexcept { owner_ = owner; }
  // The message loop of the form's thread; see mainloop.cpp.
  int mainLoop();
  // Whether the window has no sizing border (WS_THICKFRAME).
  bool fixedSize() const;
  // Shows image (null: none) as the window's small and large icons at the window's DPI.
  Result<void> SetIcon(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& Icon() const noexcept { return icon_; }
  // Times later layout passes and their application (null: no timing).
  void SetStopwatch(std::shared_ptr<tessel::stopwatch> watch);
  // The window size the form wants, in pixels; zero until first set.
  tessel::Size proposedSize() const noexcept { return proposedSize_; }
  bool started() const noexcept { return started_; }
  bool inSizingLoop() const noexcept { return inSizingLoop_; }
  // The taskbar progress indicator, once the taskbar button exists.
  ProgressIndicator* progressIndicator() const noexcept { return progressIndicator_.get(); }

 protected:
  FormBase() = default;

 private:
  // WidgetListObserver of the client composite's children.
  Result<void> onClearingWidgets() override { return Ok(); }
  Result<void> onClearedWidgets() override { return Ok(); }
  Result<void> onInsertingWidget(int, WidgetBase*) override { return Ok(); }
  Result<void> onInsertedWidget(int index, WidgetBase* widget) override;
  Result<void> onRemovingWidget(int index, WidgetBase* widget) override;
  Result<void> onRemovedWidget(int index, WidgetBase* widget) override;

  void registerFormProperties();
  // The window size of the layout's minimum client size for a size, or none without a layout.
  std::optional<tessel::Size> layoutMinWindowSizeFor(tessel::Size size);
  // proposedSize: the larger of the minimum size and the current size, per dimension.
  void proposeCurrentSize();
  // Grows the window to the layout's minimum for proposedSize, fits the
  // client composite, and returns a snapshot tree for that client size (or null).
  std::shared_ptr<ContainerLayoutItem> layoutRootForProposedSize();
  // The first layout of a hidden form, computed and applied here, without the performer.
  void layOutBeforeShow();

  // Window procedure cases (formwndproc.cpp).
  void handleActivate(WPARAM wParam);
  void handleClose();
  bool handleGetMinMaxInfo(MINMAXINFO& info);
  void handleWindowPosChanged(const WINDOWPOS& pos);
  // WM_DPICHANGED: the change, and after it every change that arrived while
  // it was handled, the newest last.
  LRESULT handleDPIChangedMessage(HWND hwnd, WPARAM wParam, LPARAM lParam);
  void handleDPIChanged(int dpi, const RECT& suggested);
  void handleTaskbarButtonCreated();

  Owned<Composite> clientComposite_;
  tessel::Form* owner_ = nullptr;
  std::shared_ptr<tessel::stopwatch> stopwatch_;
  int inProgressEventCount_ = 0;
  std::unique_ptr<LayoutPerformer> performer_;  // the five hand-over points
  CloseEventPublisher closingPublisher_;
  EventPublisher activatingPublisher_;
  EventPublisher deactivatingPublisher_;
  EventPublisher startingPublisher_;
  EventPublisher titleChangedPublisher_;
  EventPublisher iconChangedPublisher_;
  ErrorEventPublisher stateSaveFailedPublisher_;
  std::unique_ptr<ProgressIndicator> progressIndicator_;
  std::shared_ptr<Image> icon_;
  HWND prevFocusHWnd_ = nullptr;
  tessel::Size proposedSize_;
  CloseReason closeReason_ = CloseReasonUnknown;
  bool inSizingLoop_ = false;
  bool startingLayoutViaSizingLoop_ = false;
  bool started_ = false;
  bool layoutScheduled_ = false;
  bool suspended_ = false;
  bool isInRestoreState_ = false;
  // A DPI change is being handled; a change that arrives meanwhile (the new
  // bounds moved the window onto another monitor) waits in pendingDPIChange_.
  struct DPIChange {
    int dpi;
    RECT suggested;
  };
  bool handlingDPIChange_ = false;
  std::optional<DPIChange> pendingDPIChange_;
};

// Whether a form saves and restores its placement: it is persistent and the application has a settings store.
bool placementPersisted(const FormBase& form);

}  // namespace tessel
