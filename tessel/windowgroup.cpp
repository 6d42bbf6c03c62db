#include "tessel/windowgroup.h"

#include <mutex>

#include "sysbind/kernel32.h"
#include "sysbind/ole32.h"
#include "sysbind/user32.h"
#include "tessel/application.h"
#include "tessel/form.h"
#include "tessel/registeredmessages.h"
#include "tessel/startuptrace.h"
#include "tessel/tooltip.h"

namespace tessel {

namespace {

// How RunSynchronized applies layouts; installed at start-up by the layout
// application, read on user-interface threads.
SyncQueue::LayoutApplier& layoutApplier() {
  static SyncQueue::LayoutApplier applier;
  return applier;
}

}  // namespace

WindowGroup::WindowGroup(std::uint32_t threadID, Completion completion)
    : threadID_(threadID), completion_(std::move(completion)) {}

WindowGroup::~WindowGroup() = default;

void WindowGroup::InitializeOle() {
  if (oleTried_) return;
  oleTried_ = true;
  // S_OK or S_FALSE both ask for an OleUninitialize.
  const HRESULT hr = sysbind::OleInitialize(nullptr);
  oleInit_ = hr == S_OK || hr == S_FALSE;
}

void WindowGroup::Add(int delta) {
  if (refs_.Add(delta)) dispose();
}

void WindowGroup::ignore(int delta) {
  if (refs_.Ignore(delta)) dispose();
}

void WindowGroup::dispose() {
  if (oleInit_) {
    sysbind::OleUninitialize();
    oleInit_ = false;
  }
  // The tool tip's own Done lowers refs once more, below the ignored count.
  if (toolTip_) {
    Owned<tessel::ToolTip> toolTip = std::move(toolTip_);
    toolTip.reset();
  }
  refs_.MarkRemoved();
  // Nothing is left to run the calls against: what they hold goes now.
  queue_.CloseAll();
  if (completion_) completion_(threadID_);
}

tessel::ToolTip* WindowGroup::ToolTip() const noexcept { return toolTip_.get(); }

Result<tessel::ToolTip*> WindowGroup::CreateToolTip() {
  if (toolTip_) return toolTip_.get();
  // Binding the tool tip's window adds a reference to this group; ignoring
  // it keeps the tool tip from keeping the group alive.
  Result<Owned<tessel::ToolTip>> made = NewToolTip();
  if (!made) return made.error();
  // The widgets made so far become its tools; on failure the new window goes again.
  if (Result<void> added = addToolsOfWidgetsMadeBefore(**made, *this); !added) return added.error();
  toolTip_ = std::move(*made);
  ignore(1);
  TraceStartupStep("tool tip");
  return toolTip_.get();
}

bool WindowGroup::Synchronize(std::function<void()> f, WindowHandle owner) {
  if (!queue_.Synchronize(std::move(f), owner)) return false;
  wake(owner);
  return true;
}

bool WindowGroup::synchronizeLayout(formLayoutResult result) {
  const WindowHandle form = result.form;
  if (!queue_.synchronizeLayout(std::move(result))) return false;
  wake(form);
  return true;
}

void WindowGroup::wake(WindowHandle window) {
  // A window's procedure runs the queue in any loop that dispatches the
  // message; a thread message would reach only the form's own loop.
  auto post = [](WindowHandle target) {
    return target != 0 && sysbind::PostMessage(reinterpret_cast<HWND>(target), syncMessage(), 0, 0);
  };
  if (!post(window)) (void)post(queue_.AnyOpenWindow());
}

void WindowGroup::RunSynchronized() {
  queue_.RunSynchronized(layoutApplier());
}

void WindowGroup::SetLayoutResultsApplier(SyncQueue::LayoutApplier applier) { layoutApplier() = std::move(applier); }

std::shared_ptr<WindowGroup> WindowGroupManager::Group(std::uint32_t threadID) const {
  std::shared_lock lock(mutex_);
  auto found = groups_.find(threadID);
  return found == groups_.end() ? nullptr : found->second;
}

std::shared_ptr<WindowGroup> WindowGroupManager::CreateGroup(std::uint32_t threadID) {
  // Most calls find the group under the read lock; Add runs without a lock.
  if (std::shared_ptr<WindowGroup> group = Group(threadID)) {
    group->Add(1);
    return group;
  }
  std::shared_ptr<WindowGroup> group;
  {
    std::unique_lock lock(mutex_);
    auto found = groups_.find(threadID);
    if (found != groups_.end()) {
      group = found->second;
    } else {
      group = std::make_shared<WindowGroup>(threadID, [this](std::uint32_t id) { removeGroup(id); });
      groups_.emplace(threadID, group);
    }
  }
  group->Add(1);
  return group;
}

void WindowGroupManager::removeGroup(std::uint32_t threadID) {
  std::unique_lock lock(mutex_);
  groups_.erase(threadID);
}

WindowGroupManager& windowGroupManager() {
  static WindowGroupManager manager;
  return manager;
}

void initializeOleForCallingThread() {
  if (std::shared_ptr<WindowGroup> group = windowGroupManager().Group(sysbind::GetCurrentThreadId()))
    group->InitializeOle();
}

Form* activeFormOfCallingThread() {
  std::shared_ptr<WindowGroup> group = windowGroupManager().Group(sysbind::GetCurrentThreadId());
  return group ? group->ActiveForm() : nullptr;
}

Form* Application::ActiveForm() const { return activeFormOfCallingThread(); }

void installActiveFormLookup() {
  SetActiveFormLookup([]() -> PublishObserver* { return activeFormOfCallingThread(); });
}

}  // namespace tessel
