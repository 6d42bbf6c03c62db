/*
 * Tests for the event types. Handlers attached to an Event sit in slots and run in slot order when
 * the owning publisher publishes. Emptied slots are reused, and a reused slot gets a handle
 * different from the one it had before. Once handlers empty their slot after running,
 * subscriptions detach their handler when destroyed, replaced or detached, and a running handler
 * may attach or detach under fixed rules. Untyped publishes report start and finish to whatever
 * observer the active-form lookup returns; the ActiveFormBookkeeping fixture installs a recording
 * observer for those checks and removes it afterwards.
 */
#include "tessel/event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "poisoned_storage.h"

namespace tessel {
namespace {

// Publish runs handlers by slot, not by attach order: after B is detached, D lands in slot 1
// between A and C, so the calls read A, D, C.
TEST(Event, HandlesAreReusedLowestFirstAndPublishKeepsSlotOrder) {
  EventPublisher publisher;
  std::string calls;
  Event& event = publisher.Event();
  EXPECT_EQ(event.Attach([&] { calls += "A"; }), 0);
  EXPECT_EQ(event.Attach([&] { calls += "B"; }), 1);
  EXPECT_EQ(event.Attach([&] { calls += "C"; }), 2);
  event.Detach(1);
  EXPECT_EQ(event.SlotCount(), 3u) << "the list never shrinks";
  event.Attach([&] { calls += "D"; });
  EXPECT_EQ(event.SlotCount(), 3u) << "D reuses slot 1";
  publisher.Publish();
  EXPECT_EQ(calls, "ADC");
}

TEST(Event, AStaleHandleNeverDetachesTheHandlerThatReusedItsSlot) {
  // Each way a handle goes stale, then a new handler takes the same slot and
  // the stale handle is detached (again).
  struct Case {
    const char* name;
    std::function<int(Event&, EventPublisher&)> attachAndRetire;  // returns the stale handle
  };
  const Case cases[] = {
      {"detached once already",
       [](Event& event, EventPublisher&) {
         const int handle = event.Attach([] {});
         event.Detach(handle);
         return handle;
       }},
      {"a once handler that ran",
       [](Event& event, EventPublisher& publisher) {
         const int handle = event.Once([] {});
         publisher.Publish();
         return handle;
       }},
      {"a subscription's handle detached by hand",
       [](Event& event, EventPublisher&) {
         // The subscription is destroyed when the lambda returns, after its handle was already
         // detached by hand, so that destruction must leave the emptied slot as it is.
         auto subscription = std::make_shared<EventSubscription>(event.Subscribe([] {}));
         event.Detach(subscription->Handle());
         return subscription->Handle();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventPublisher publisher;
    Event& event = publisher.Event();
    // Each case leaves slot 0 empty with a handle that no longer owns it, so the fresh handler
    // must take slot 0 under a different handle.
    const int stale = c.attachAndRetire(event, publisher);
    int calls = 0;
    const int fresh = event.Attach([&] { ++calls; });
    EXPECT_EQ(event.SlotCount(), 1u) << "the slot is reused";
    EXPECT_NE(fresh, stale) << "a reused slot gets a handle of its own";
    // Detaching the stale handle must leave the fresh handler attached, which the single call
    // after the next publish confirms; only detaching fresh stops it.
    event.Detach(stale);
    publisher.Publish();
    EXPECT_EQ(calls, 1) << "the stale handle detached the new handler";
    event.Detach(fresh);
    publisher.Publish();
    EXPECT_EQ(calls, 1);
  }

  // A subscription whose slot was emptied and reused leaves the new handler alone when it goes.
  EventPublisher publisher;
  int calls = 0;
  {
    // The slot emptied by hand is reused by the counting handler before the subscription leaves
    // scope; its destructor must not detach that handler, so the publish still counts one call.
    EventSubscription subscription = publisher.Event().Subscribe([] {});
    publisher.Event().Detach(subscription.Handle());
    publisher.Event().Attach([&] { ++calls; });
  }
  publisher.Publish();
  EXPECT_EQ(calls, 1);
}

// Detaching an already detached handle, or a handle past the end (99 with one slot), must neither
// throw nor remove anything.
TEST(Event, DetachTwiceAndOutOfRangeAreHarmless) {
  EventPublisher publisher;
  int calls = 0;
  int handle = publisher.Event().Attach([&] { ++calls; });
  publisher.Event().Detach(handle);
  publisher.Event().Detach(handle);
  publisher.Event().Detach(99);
  publisher.Publish();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(publisher.Event().HasHandlers());
}

TEST(Event, OnceHandlerRunsOnceAndItsSlotIsReused) {
  EventPublisher publisher;
  int onceCalls = 0;
  // The once handler runs on the first publish only and frees its slot, which the next Attach
  // reuses under a new handle.
  int handle = publisher.Event().Once([&] { ++onceCalls; });
  publisher.Publish();
  publisher.Publish();
  EXPECT_EQ(onceCalls, 1);
  EXPECT_FALSE(publisher.Event().HasHandlers());
  EXPECT_NE(publisher.Event().Attach([] {}), handle);
  EXPECT_EQ(publisher.Event().SlotCount(), 1u) << "its slot is reused";
}

TEST(Event, HandlerAttachedDuringPublishWaitsForTheNextPublish) {
  // In a new slot at the end, and in an emptied slot after the running handler.
  for (const bool reusedSlot : {false, true}) {
    // In the reused-slot case, attaching and at once detaching a second handler leaves slot 1
    // empty, so the late handler takes slot 1 right after the running one; otherwise it appends
    // slot 1. Either way SlotCount is 2 and the late handler first runs on the second publish.
    SCOPED_TRACE(reusedSlot ? "reused slot" : "new slot");
    EventPublisher publisher;
    int lateCalls = 0;
    bool attached = false;
    publisher.Event().Attach([&] {
      // The flag stops the first handler from attaching a second late handler on the next publish,
      // which would make lateCalls ambiguous.
      if (!attached) {
        attached = true;
        publisher.Event().Attach([&] { ++lateCalls; });
        EXPECT_EQ(publisher.Event().SlotCount(), 2u);
      }
    });
    if (reusedSlot) publisher.Event().Detach(publisher.Event().Attach([] {}));
    publisher.Publish();
    EXPECT_EQ(lateCalls, 0);
    publisher.Publish();
    EXPECT_EQ(lateCalls, 1);
  }
}

TEST(Event, HandlerDetachingALaterSlotPreventsThatCall) {
  EventPublisher publisher;
  int laterCalls = 0;
  int later = -1;
  // The lambda captures later by reference, so at publish time it holds the handle assigned on the
  // next line; slot 0 runs first and removes slot 1 before its turn.
  publisher.Event().Attach([&] { publisher.Event().Detach(later); });
  later = publisher.Event().Attach([&] { ++laterCalls; });
  publisher.Publish();
  EXPECT_EQ(laterCalls, 0);
}

TEST(Event, HandlerMayDetachItselfWhileRunning) {
  EventPublisher publisher;
  std::string captured = "kept alive while running";
  std::string seen;
  int self = -1;
  // The closure holds its own copy of captured; detaching itself while running must not destroy
  // that closure before the body ends, or the read of captured would touch freed memory.
  self = publisher.Event().Attach([&, captured] {
    publisher.Event().Detach(self);
    seen = captured;  // the closure must still be alive here
  });
  publisher.Publish();
  EXPECT_EQ(seen, captured);
}

TEST(Event, RaisingHandlerEndsThePublishAndKeepsItsOnceSlot) {
  EventPublisher publisher;
  int laterCalls = 0;
  // The throw ends the publish before slot 1 runs and leaves the once slot filled, so a second
  // publish reaches it and throws again.
  publisher.Event().Once([] { throw std::runtime_error("boom"); });
  publisher.Event().Attach([&] { ++laterCalls; });
  EXPECT_THROW(publisher.Publish(), std::runtime_error);
  EXPECT_EQ(laterCalls, 0);
  EXPECT_TRUE(publisher.Event().HasHandlers());
  EXPECT_THROW(publisher.Publish(), std::runtime_error) << "the once slot was not cleared";
}

TEST(Event, CloseHandlersShareTheCancelFlagAndAllRun) {
  CloseEventPublisher publisher;
  std::vector<bool> seen;
  // Every close handler gets the same flag pointer: the first sees false and sets it, the second
  // then sees true, so seen is {false, true}.
  publisher.Event().Attach([&](bool* canceled, CloseReason) {
    seen.push_back(*canceled);
    *canceled = true;
  });
  std::vector<CloseReason> reasons;
  publisher.Event().Attach([&](bool* canceled, CloseReason reason) {
    seen.push_back(*canceled);
    reasons.push_back(reason);
  });
  bool canceled = false;
  publisher.Publish(&canceled, CloseReasonUser);
  EXPECT_TRUE(canceled);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_EQ(reasons, (std::vector<CloseReason>{CloseReasonUser}));

  // This third handler runs after the one that sets the flag and clears it, so the flag ends
  // false: the last writer wins.
  publisher.Event().Attach([](bool* c, CloseReason) { *c = false; });
  canceled = false;
  publisher.Publish(&canceled, CloseReasonUnknown);
  EXPECT_FALSE(canceled) << "what the flag holds after the last handler decides";
}

TEST(Event, TypedPublishersPassTheirArgumentsToEveryHandler) {
  MouseEventPublisher mouse;
  std::vector<std::tuple<int, int, MouseButton>> got;
  // The loop attaches two identical handlers, and each must receive the same x, y and buttons.
  for (int i = 0; i < 2; ++i) mouse.Event().Attach([&](int x, int y, MouseButton b) { got.emplace_back(x, y, b); });
  mouse.Publish(3, -4, LeftButton | MiddleButton);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], std::make_tuple(3, -4, 17));

  StringEventPublisher strings;
  std::string text;
  strings.Event().Attach([&](const std::string& s) { text += s; });
  // Non-ASCII text reaches the handler unchanged.
  strings.Publish("가나");
  EXPECT_EQ(text, "가나");
}

// A form stand-in that records the bookkeeping of untyped publishes.
struct RecordingForm : PublishObserver {
  // Depth of publishes started and not yet finished.
  int inProgress = 0;
  // Highest depth reached so far.
  int maxInProgress = 0;
  // Finishes that brought the depth back to zero, which happen once per outermost publish.
  int finishedAtZero = 0;
  void PublishStarted() override { maxInProgress = std::max(maxInProgress, ++inProgress); }
  void PublishFinished() override {
    if (--inProgress == 0) ++finishedAtZero;
  }
};
// Global so that the captureless lookup lambda in SetUp can reach the fixture's form.
RecordingForm* recordingForm = nullptr;

class ActiveFormBookkeeping : public ::testing::Test {
 protected:
  void SetUp() override {
    recordingForm = &form;
    SetActiveFormLookup([]() -> PublishObserver* { return recordingForm; });
  }
  void TearDown() override {
    // Clearing the lookup keeps later tests from publishing into a pointer to this destroyed
    // fixture.
    SetActiveFormLookup(nullptr);
    recordingForm = nullptr;
  }
  RecordingForm form;
};

TEST_F(ActiveFormBookkeeping, NestedPublishesCountAndFinishOnceAtTheOutermost) {
  EventPublisher inner, outer;
  inner.Event().Attach([] {});
  // Outer's handler publishes inner, so the depth reaches 2 while only the outer finish returns it
  // to zero.
  outer.Event().Attach([&] { inner.Publish(); });
  outer.Publish();
  EXPECT_EQ(form.maxInProgress, 2);
  EXPECT_EQ(form.inProgress, 0);
  EXPECT_EQ(form.finishedAtZero, 1);
}

TEST_F(ActiveFormBookkeeping, CountIsUndoneWhenAHandlerRaises) {
  EventPublisher publisher;
  publisher.Event().Attach([] { throw std::runtime_error("boom"); });
  // PublishFinished must still run when the handler throws, so the depth returns to 0 and the
  // finish is counted once.
  EXPECT_THROW(publisher.Publish(), std::runtime_error);
  EXPECT_EQ(form.inProgress, 0);
  EXPECT_EQ(form.finishedAtZero, 1);
}

TEST(ActiveFormLifetime, AHandlerMayDestroyTheActiveForm) {
  // Statics, because the lookup and the handlers are captureless lambdas that must reach the
  // storage and the form.
  static testing::PoisonedStorage<RecordingForm> storage;
  static RecordingForm* form = nullptr;
  form = storage.make();
  SetActiveFormLookup([]() -> PublishObserver* { return form; });
  EventPublisher publisher;
  publisher.Event().Attach([] { EXPECT_EQ(form->inProgress, 1); });
  // Destroys the form mid-publish, after the first handler saw depth 1; the publish must then not
  // report its finish to it.
  publisher.Event().Attach([] { storage.destroy(); });
  publisher.Publish();  // must not finish the gone form's count
  SetActiveFormLookup(nullptr);
  form = nullptr;
}

TEST_F(ActiveFormBookkeeping, TypedPublishesDoNoBookkeeping) {
  IntEventPublisher publisher;
  publisher.Event().Attach([](int) {});
  // A typed publish never calls PublishStarted, so the highest depth stays 0.
  publisher.Publish(1);
  EXPECT_EQ(form.maxInProgress, 0);
}

}  // namespace
}  // namespace tessel

namespace tessel {
namespace {

TEST(EventSubscription, DetachesWhenDestroyedOrReplacedAndOutlivesTheEvent) {
  std::string calls;
  auto publisher = std::make_unique<EventPublisher>();
  {
    EventSubscription first = publisher->Event().Subscribe([&] { calls += "1"; });
    EXPECT_EQ(first.Handle(), 0);
    publisher->Publish();
    first = publisher->Event().Subscribe([&] { calls += "2"; });  // detaches "1" first
    EXPECT_EQ(first.Handle(), 1);
    publisher->Publish();
    EventSubscription moved = std::move(first);
    EXPECT_FALSE(first) << "a moved-from subscription owns nothing";
    publisher->Publish();
  }
  // Both subscriptions have left scope, so this publish runs nothing; calls hold 1, 2, 2 from the
  // three publishes inside the block.
  publisher->Publish();
  EXPECT_EQ(calls, "122");
  EXPECT_FALSE(publisher->Event().HasHandlers());

  EventSubscription late = publisher->Event().Subscribe([] {});
  publisher.reset();  // the event's owner goes first
  late.Detach();      // must not touch the freed list (ASan checks)
  EXPECT_FALSE(late);
}

TEST(EventSubscription, ExplicitDetachLeavesOtherHandlersAndReusedSlotsAlone) {
  EventPublisher publisher;
  std::string calls;
  EventSubscription a = publisher.Event().Subscribe([&] { calls += "a"; });
  publisher.Event().Attach([&] { calls += "b"; });
  // Detaching twice is harmless; the second call finds nothing to detach.
  a.Detach();
  a.Detach();
  publisher.Event().Attach([&] { calls += "c"; });
  EXPECT_EQ(publisher.Event().SlotCount(), 2u) << "c reuses slot 0";
  { EventSubscription gone = std::move(a); }  // owns nothing: must not empty slot 0 again
  publisher.Publish();
  // b stays in slot 1 and c took slot 0, so slot order gives c, then b.
  EXPECT_EQ(calls, "cb");
}

}  // namespace
}  // namespace tessel
