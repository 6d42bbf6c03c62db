// Events: lists of handlers that an object's owner publishes to and anybody
// may attach to. A detached slot stays in place (empty) until a later Attach
// reuses it, lowest first. A handle is the slot's position plus the slot's
// generation (how often it was reused), so that a stale handle never detaches
// the handler that reused its slot; a slot's first handle is its position.
//
// Not thread-safe: an event lives on the thread that publishes it (the UI
// thread in this toolkit).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tessel/error.h"
#include "tessel/fault.h"

namespace tessel {

template <typename... Args>
class BasicEventPublisher;

template <typename... Args>
class BasicEvent {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a handler in the lowest empty slot (or a new one) and returns its handle.
  int Attach(Handler handler) {
    auto& slots = ensureSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
      // A slot whose generations are used up is retired: its handles stay unique.
      if (!slots[i].handler && slots[i].generation < maxGeneration) {
        slots[i] = Slot{std::make_shared<Handler>(std::move(handler)), false, slots[i].generation + 1};
        return handleOf(i, slots[i].generation);
      }
    }
    if (slots.size() > slotMask) Panic("too many handlers on one event");
    slots.push_back(Slot{std::make_shared<Handler>(std::move(handler)), false, 0});
    return handleOf(slots.size() - 1, 0);
  }

  // Attaches a handler that is removed after its first call.
  int Once(Handler handler) {
    int handle = Attach(std::move(handler));
    (*slots_)[slotOf(handle)].once = true;
    return handle;
  }

  // Empties the slot of a handle that Attach returned, unless the slot was
  // reused since; detaching twice is harmless.
  void Detach(int handle) {
    if (Slot* slot = slotFor(slots_.get(), handle)) slot->handler.reset();
  }

  class Subscription;
  // Attaches a handler and returns an owner of that attachment: it detaches
  // when destroyed or reassigned, and is harmless after the event is gone.
  [[nodiscard]] Subscription Subscribe(Handler handler) {
    int handle = Attach(std::move(handler));
    return Subscription(slots_, handle);
  }

  // Number of slots ever made, detached ones included.
  std::size_t SlotCount() const noexcept { return slots_ ? slots_->size() : 0; }
  // Whether any slot holds a handler.
  bool HasHandlers() const noexcept {
    if (slots_)
      for (const Slot& slot : *slots_)
        if (slot.handler) return true;
    return false;
  }

 private:
  friend class BasicEventPublisher<Args...>;

  struct Slot {
    std::shared_ptr<Handler> handler;  // shared so a handler may detach itself while it runs
    bool once = false;
    int generation = 0;  // how often the slot was reused
  };
  using Slots = std::vector<Slot>;

  // A handle: the position in the low bits, the slot's generation above.
  static constexpr int slotBits = 16;
  static constexpr std::size_t slotMask = (std::size_t{1} << slotBits) - 1;
  static constexpr int maxGeneration = (1 << (31 - slotBits)) - 1;
  static int handleOf(std::size_t slot, int generation) noexcept {
    return static_cast<int>(slot) | (generation << slotBits);
  }
  static std::size_t slotOf(int handle) noexcept { return static_cast<std::size_t>(handle) & slotMask; }
  // The slot a handle names while the handle is current, or null.
  static Slot* slotFor(Slots* slots, int handle) noexcept {
    if (!slots || handle < 0 || slotOf(handle) >= slots->size()) return nullptr;
    Slot& slot = (*slots)[slotOf(handle)];
    return slot.generation == (handle >> slotBits) ? &slot : nullptr;
  }

  Slots& ensureSlots() {
    if (!slots_) slots_ = std::make_shared<Slots>();
    return *slots_;
  }

  // Calls every handler present when the publish began, in slot order. A
  // handler attached meanwhile is not called, also in a reused slot; a slot
  // emptied meanwhile is skipped. The list is kept alive for the pass, so a
  // handler may destroy the event's owner.
  template <typename... CallArgs>
  void publish(CallArgs&&... args) const {
    if (!slots_) return;
    std::shared_ptr<Slots> slots = slots_;
    std::vector<std::shared_ptr<Handler>> present;
    present.reserve(slots->size());
    for (const Slot& slot : *slots) present.push_back(slot.handler);
    for (std::size_t i = 0; i < present.size(); ++i) {
      const std::shared_ptr<Handler>& handler = present[i];
      // Detached, or detached and attached anew, since the pass began.
      if (!handler || !*handler || (*slots)[i].handler != handler) continue;
      const bool once = (*slots)[i].once;
      (*handler)(args...);
      if (once && (*slots)[i].handler == handler) (*slots)[i].handler.reset();
    }
  }

  std::shared_ptr<Slots> slots_;  // made on the first Attach
};

// One attachment made by Subscribe. It holds the handler list weakly, so a
// subscriber may outlive the event's owner (a binding to another window's
// property, an action's condition). Move-only; not thread-safe, like the event.
template <typename... Args>
class BasicEvent<Args...>::Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept
      : slots_(std::move(other.slots_)), handle_(std::exchange(other.handle_, -1)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Detach();
      slots_ = std::move(other.slots_);
      handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Detach(); }

  // The handle Attach gave, or -1 when nothing is attached.
  int Handle() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ >= 0; }

  // Empties the slot if the event still exists; afterwards nothing is attached.
  void Detach() noexcept {
    if (handle_ < 0) return;
    if (std::shared_ptr<Slots> slots = slots_.lock())
      if (Slot* slot = slotFor(slots.get(), handle_)) slot->handler.reset();
    slots_.reset();
    handle_ = -1;
  }

 private:
  friend class BasicEvent<Args...>;
  Subscription(const std::shared_ptr<Slots>& slots, int handle) : slots_(slots), handle_(handle) {}

  std::weak_ptr<Slots> slots_;
  int handle_ = -1;
};

// Owns an event: subscribers get Event(), only the owner publishes.
template <typename... Args>
class BasicEventPublisher {
 public:
  BasicEvent<Args...>& Event() noexcept { return event_; }
  void Publish(Args... args) const { event_.publish(args...); }

 private:
  BasicEvent<Args...> event_;
};

// Held by an object whose end a publish must notice: a handler may destroy
// the object that owns the event. A copy is a token of its own.
class LifetimeToken {
 public:
  LifetimeToken() = default;
  LifetimeToken(const LifetimeToken&) : LifetimeToken() {}
  LifetimeToken& operator=(const LifetimeToken&) noexcept { return *this; }
  // Expires when the holder goes.
  std::weak_ptr<const void> Watch() const noexcept { return token_; }

 private:
  std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

// ---- The untyped event, with the active form's publish bookkeeping ----

using Event = BasicEvent<>;
using EventHandler = Event::Handler;
using EventSubscription = Event::Subscription;

// What the untyped publisher tells the calling thread's active form, so that
// layout requests made while events are handled are gathered into one layout
// after the outermost publish. Forms implement it.
class PublishObserver {
 public:
  virtual void PublishStarted() = 0;   // adds 1 to the in-progress event count
  virtual void PublishFinished() = 0;  // subtracts 1; at 0 starts a scheduled layout
  // Expires when the observer goes: a handler may destroy the form it publishes in.
  std::weak_ptr<const void> Lifetime() const noexcept { return lifetime_.Watch(); }

 protected:
  ~PublishObserver() = default;

 private:
  LifetimeToken lifetime_;
};

// Finds the active form of the calling thread's window group, or null. The
// window-group module installs it; until then publishes do no bookkeeping.
using ActiveFormLookup = PublishObserver* (*)();
void SetActiveFormLookup(ActiveFormLookup lookup) noexcept;

class EventPublisher {
 public:
  tessel::Event& Event() noexcept { return publisher_.Event(); }
  // Publishes to every handler; also when a handler raises, the active form's
  // count is undone.
  void Publish() const;

 private:
  BasicEventPublisher<> publisher_;
};

// ---- Typed events ----

// Why a form is asked to close: 0 unknown, 1 the user chose Close from the system menu.
using CloseReason = std::uint8_t;
inline constexpr CloseReason CloseReasonUnknown = 0;
inline constexpr CloseReason CloseReasonUser = 1;

// A close handler sets *canceled to true to cancel; all handlers see the same flag.
using CloseEvent = BasicEvent<bool*, CloseReason>;
using CloseEventHandler = CloseEvent::Handler;
using CloseEventPublisher = BasicEventPublisher<bool*, CloseReason>;

using ErrorEvent = BasicEvent<const Error&>;
using ErrorEventHandler = ErrorEvent::Handler;
using ErrorEventPublisher = BasicEventPublisher<const Error&>;

using IntEvent = BasicEvent<int>;
using IntEventHandler = IntEvent::Handler;
using IntEventPublisher = BasicEventPublisher<int>;

// First and last index of a range.
using IntRangeEvent = BasicEvent<int, int>;
using IntRangeEventHandler = IntRangeEvent::Handler;
using IntRangeEventPublisher = BasicEventPublisher<int, int>;

// A 16-bit virtual-key code; the key table lives with the keyboard.
enum class Key : std::uint16_t;
using KeyEvent = BasicEvent<Key>;
using KeyEventHandler = KeyEvent::Handler;
using KeyEventPublisher = BasicEventPublisher<Key>;

// Bits of the system's key state: 1 left, 2 right, 16 middle (wheel: the whole word).
using MouseButton = std::int32_t;
inline constexpr MouseButton LeftButton = 1;
inline constexpr MouseButton RightButton = 2;
inline constexpr MouseButton MiddleButton = 16;
// x and y in client-area pixels, then the buttons.
using MouseEvent = BasicEvent<int, int, MouseButton>;
using MouseEventHandler = MouseEvent::Handler;
using MouseEventPublisher = BasicEventPublisher<int, int, MouseButton>;

using StringEvent = BasicEvent<const std::string&>;
using StringEventHandler = StringEvent::Handler;
using StringEventPublisher = BasicEventPublisher<const std::string&>;

}  // namespace tessel
