/*
 * Tests GroupRefs, a pair of counters for references and ignored references. Add and Ignore return
 * true once the references left equal the ignored ones, and raise a Fault with a fixed text when
 * either counter would go negative or the object is used after MarkRemoved. faultOf turns such a
 * Fault into its text so that each misuse can be checked by its message.
 */
#include "tessel/grouprefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tessel/fault.h"

namespace tessel {
namespace {

// The text of the Fault that f raises, or "" when it raises none.
std::string faultOf(const std::function<void()>& f) {
  // Only a Fault is caught; any other exception passes on to the test.
  try {
    f();
  } catch (const Fault& fault) {
    return fault.what();
  }
  return "";
}

TEST(GroupRefs, IsDoneWhenOnlyIgnoredReferencesAreLeft) {
  GroupRefs refs;
  EXPECT_FALSE(refs.Add(1));     // the first window
  EXPECT_FALSE(refs.Add(1));     // the group's tool tip
  EXPECT_FALSE(refs.Ignore(1));  // ... which does not count
  EXPECT_FALSE(refs.Add(1));
  EXPECT_FALSE(refs.Add(-1));
  // The refs go 1, 2, 3, with ignored at 1 after the Ignore, then drop to 2 and 1; Add returns
  // true only when refs equal ignored at 1.
  EXPECT_TRUE(refs.Add(-1)) << "only the tool tip is left";
  EXPECT_EQ(refs.Refs(), 1);
  EXPECT_EQ(refs.Ignored(), 1);
}

TEST(GroupRefs, MisuseFaultsWithItsText) {
  struct Case {
    const char* name;
    std::function<void(GroupRefs&)> misuse;
    const char* fault;
  };
  const Case cases[] = {
      {"refs below zero", [](GroupRefs& r) { r.Add(-1); }, "tessel: negative WindowGroup refs counter"},
      {"ignored below zero", [](GroupRefs& r) { r.Ignore(-1); }, "tessel: negative WindowGroup ignored counter"},
      {"add after removal",
       [](GroupRefs& r) {
         r.MarkRemoved();
         r.Add(1);
       },
       "tessel: add() called on a WindowGroup that has been removed from its manager"},
      {"ignore after removal",
       [](GroupRefs& r) {
         r.MarkRemoved();
         r.Ignore(1);
       },
       "tessel: ignore() called on a WindowGroup that has been removed from its manager"},
  };
  for (const Case& c : cases) {
    GroupRefs refs;
    // Each case gets a fresh GroupRefs, so a MarkRemoved in one case does not carry into the next.
    EXPECT_EQ(faultOf([&] { c.misuse(refs); }), c.fault) << c.name;
  }
}

}  // namespace
}  // namespace tessel
