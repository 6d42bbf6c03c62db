/*
 * Drives BasicWidgetList with fake widgets and an observer that logs every notification as text.
 * Each insertion and removal is announced to the observer before and after the change, and a call
 * that fails on its arguments fails before any notification. A refusal from any of the four insert
 * and remove notifications leaves the list in its earlier order. A removal started from inside the
 * removing-notification of the same widget returns at once, while widgetInRemoval keeps naming the
 * widget of the outer removal.
 */
#include "tessel/widgetlist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tessel {
namespace {

// forgetCachedForm only counts its calls; the list makes one on a completed removal and none on a
// refused one.
struct FakeWidget {
  std::string name;
  int formForgotten = 0;
  void forgetCachedForm() { ++formForgotten; }
};

using FakeList = BasicWidgetList<FakeWidget>;

// Logs every notification; each can be told to fail or to act re-entrantly.
class RecordingObserver : public BasicWidgetListObserver<FakeWidget> {
 public:
  std::vector<std::string> log;
  std::string refuse;  // the notification that fails, e.g. "inserted b"
  // Runs after logging and before the refusal check, so it can call back into the list during any
  // notification, including one that then fails.
  std::function<void(const std::string&, FakeWidget*)> during;

  Result<void> onClearingWidgets() override { return note("clearing", nullptr); }
  Result<void> onClearedWidgets() override { return note("cleared", nullptr); }
  Result<void> onInsertingWidget(int, FakeWidget* w) override { return note("inserting", w); }
  Result<void> onInsertedWidget(int, FakeWidget* w) override { return note("inserted", w); }
  Result<void> onRemovingWidget(int, FakeWidget* w) override { return note("removing", w); }
  Result<void> onRemovedWidget(int, FakeWidget* w) override { return note("removed", w); }

 private:
  Result<void> note(const std::string& what, FakeWidget* w) {
    // Entries read like "inserted b", or just "clearing" for the notifications that carry no
    // widget.
    const std::string entry = what + (w ? " " + w->name : "");
    log.push_back(entry);
    if (during) during(entry, w);
    if (entry == refuse) return newError("refused: " + entry);
    return Ok();
  }
};

std::string names(const FakeList& list) {
  std::string text;
  for (FakeWidget* w : list) text += w->name;
  return text;
}

// The widgets and the observer are declared before the list, so they are destroyed after it.
struct WidgetListTest : ::testing::Test {
  FakeWidget a{"a"}, b{"b"}, c{"c"};
  RecordingObserver observer;
  FakeList list{&observer};
};

TEST_F(WidgetListTest, InsertAndRemoveTellTheObserverBeforeAndAfter) {
  ASSERT_TRUE(list.Add(&a));
  ASSERT_TRUE(list.Add(&c));
  // Index 1 of "ac" puts b between them; Add appends through the same two notifications, as the
  // log shows.
  ASSERT_TRUE(list.Insert(1, &b));
  EXPECT_EQ(names(list), "abc");
  ASSERT_TRUE(list.Remove(&b));
  EXPECT_EQ(names(list), "ac");
  EXPECT_EQ(observer.log, (std::vector<std::string>{"inserting a", "inserted a", "inserting c", "inserted c",
                                                    "inserting b", "inserted b", "removing b", "removed b"}));
  EXPECT_EQ(b.formForgotten, 1) << "a removed widget forgets its form";
  EXPECT_EQ(list.Index(&c), 1);
  EXPECT_EQ(list.Index(&b), -1);
}

TEST_F(WidgetListTest, BadCallsFailAndChangeNothing) {
  ASSERT_TRUE(list.Add(&a));
  struct Case {
    const char* name;
    std::function<Result<void>()> call;
    const char* message;
  };
  // With only a in the list, insert positions 0 and 1 and remove position 0 are valid, so 2, -1
  // and RemoveAt(1) are out of range.
  const Case cases[] = {
      {"the same widget twice", [&] { return list.Add(&a); }, "cannot insert same widget multiple times"},
      {"insert past the end", [&] { return list.Insert(2, &b); }, "index out of range"},
      {"insert before the start", [&] { return list.Insert(-1, &b); }, "index out of range"},
      {"remove past the end", [&] { return list.RemoveAt(1); }, "index out of range"},
  };
  for (const Case& c : cases) {
    observer.log.clear();
    Result<void> result = c.call();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().Message(), c.message) << c.name;
    EXPECT_EQ(names(list), "a") << c.name;
    EXPECT_TRUE(observer.log.empty()) << c.name;
  }
  EXPECT_TRUE(list.Remove(&b)) << "removing a widget that is not there is no error";
  EXPECT_EQ(names(list), "a");
}

TEST_F(WidgetListTest, AnObserverRefusalLeavesTheListAsBefore) {
  ASSERT_TRUE(list.Add(&a));
  ASSERT_TRUE(list.Add(&b));
  // A refused "inserted c" comes after c is already in place, yet the list still ends as "ab".
  for (const char* refusal : {"inserting c", "inserted c"}) {
    observer.refuse = refusal;
    EXPECT_FALSE(list.Insert(1, &c)) << refusal;
    EXPECT_EQ(names(list), "ab") << refusal;
  }
  // A refused "removed a" likewise ends with a back at index 0, and neither refusal makes a forget
  // its form.
  for (const char* refusal : {"removing a", "removed a"}) {
    observer.refuse = refusal;
    EXPECT_FALSE(list.Remove(&a)) << refusal;
    EXPECT_EQ(names(list), "ab") << refusal << ": put back at its place";
  }
  EXPECT_EQ(a.formForgotten, 0);
}

TEST_F(WidgetListTest, ARemovalOfTheSameWidgetFromInsideItsRemovalReturnsAtOnce) {
  ASSERT_TRUE(list.Add(&a));
  ASSERT_TRUE(list.Add(&b));
  // What a container does: removing-notification detaches the widget, which removes it again.
  observer.during = [&](const std::string& entry, FakeWidget* w) {
    if (entry == "removing a") {
      EXPECT_EQ(list.widgetInRemoval(), &a);
      EXPECT_TRUE(list.Remove(w));
    }
  };
  observer.log.clear();
  ASSERT_TRUE(list.Remove(&a));
  EXPECT_EQ(names(list), "b");
  EXPECT_EQ(observer.log, (std::vector<std::string>{"removing a", "removed a"})) << "the inner removal told nobody";
  EXPECT_EQ(list.widgetInRemoval(), nullptr);
}

TEST_F(WidgetListTest, ANestedRemovalOfAnotherWidgetKeepsTheOuterGuard) {
  ASSERT_TRUE(list.Add(&a));
  ASSERT_TRUE(list.Add(&b));
  // Removing b in the middle of a's removal runs in full, and afterwards the guard still names a,
  // so both widgets end up gone.
  observer.during = [&](const std::string& entry, FakeWidget*) {
    if (entry == "removing a") {
      EXPECT_TRUE(list.Remove(&b));
      EXPECT_EQ(list.widgetInRemoval(), &a) << "the outer removal is still under way";
    }
  };
  ASSERT_TRUE(list.Remove(&a));
  EXPECT_EQ(names(list), "");
}

}  // namespace
}  // namespace tessel
