/*
 * Checks ActionList against a recording observer. Insertion is announced after the action is in
 * place and undone when the observer refuses; lookups include the observer-side index that skips
 * hidden actions; bad arguments are refused with fixed messages; removal and clearing consult the
 * observer only for visible actions and leave the list unchanged on refusal. Separator visibility
 * is checked as computed from the groups on each side of a separator.
 */
#include "tessel/actionlist.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "action_fixtures.h"

namespace tessel {
namespace {

using testing::named;
using testing::RecordingHandler;

// The list's actions as text: names, hidden ones in parentheses.
std::string shown(const ActionList& list) {
  std::string text;
  for (int i = 0; i < list.Len(); ++i) {
    // For example a list of A, a hidden B and C prints as "A (B) C".
    auto action = list.At(i);
    if (!text.empty()) text += ' ';
    text += action->Visible() ? action->Text() : "(" + action->Text() + ")";
  }
  return text;
}

// Insert at 1 puts Save between Open and Close, and the log lists insertions in call order. When
// the observer refuses an insertion, the error is returned, the list is as before and the refused
// action's refCount is back to 0.
TEST(ActionList, InsertTellsTheObserverAfterwardsAndARefusalTakesTheActionOutAgain) {
  RecordingHandler menu;
  ActionList list(&menu);
  auto open = named("Open"), save = named("Save"), close = named("Close");
  ASSERT_TRUE(list.Add(open));
  ASSERT_TRUE(list.Add(close));
  ASSERT_TRUE(list.Insert(1, save));
  EXPECT_EQ(shown(list), "Open Save Close");
  EXPECT_EQ(menu.log, (std::vector<std::string>{"inserted:Open", "inserted:Close", "inserted:Save"}));
  EXPECT_EQ(save->refCount(), 1);

  auto refused = named("Refused");
  menu.failNext = newError("InsertMenuItem failed");
  auto result = list.Insert(0, refused);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "InsertMenuItem failed");
  EXPECT_EQ(shown(list), "Open Save Close");
  EXPECT_EQ(refused->refCount(), 0);
}

TEST(ActionList, PositionsAndBadArguments) {
  ActionList list;
  auto a = named("A"), b = named("B"), c = named("C"), stranger = named("X");
  for (const auto& action : {a, b, c}) ASSERT_TRUE(list.Add(action));
  ASSERT_TRUE(b->SetVisible(false));

  EXPECT_EQ(list.Index(*c), 2);
  EXPECT_EQ(list.Index(*stranger), -1);
  EXPECT_TRUE(list.Contains(*b));
  EXPECT_FALSE(list.Contains(*stranger));
  // indexInObserver is the position among visible actions only: a hidden action gets the count of
  // visible ones before it, so both B and C give 1.
  EXPECT_EQ(list.indexInObserver(*a), 0);
  EXPECT_EQ(list.indexInObserver(*b), 1) << "hidden actions count the visible ones before them";
  EXPECT_EQ(list.indexInObserver(*c), 1) << "the hidden B is not counted";
  EXPECT_EQ(list.indexInObserver(*stranger), -1);
  EXPECT_EQ(list.At(3), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);

  struct Case {
    const char* name;
    Result<void> result;
    const char* message;
  };
  // Each call runs while the array is built, in order; since every one fails, the list is still "A
  // (B) C" afterwards.
  const Case cases[] = {
      {"insert past the end", list.Insert(4, named("D")), "action index out of range"},
      {"insert before the start", list.Insert(-1, named("D")), "action index out of range"},
      {"insert nothing", list.Insert(0, nullptr), "action must not be nil"},
      {"remove past the end", list.RemoveAt(3), "action index out of range"},
      {"remove a stranger", list.Remove(*stranger), "action not in list"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.name;
    EXPECT_EQ(c.result.error().Message(), c.message) << c.name;
  }
  EXPECT_EQ(shown(list), "A (B) C");
}

// A refused removal of a visible action keeps it with its refCount. The hidden action is removed
// without asking the observer, yet its later changes no longer reach the observer, so the list
// drops the observer's changed handler itself, since the recorder's onRemovingAction was never
// called.
TEST(ActionList, RemovingAsksTheObserverForVisibleActionsOnly) {
  RecordingHandler menu;
  ActionList list(&menu);
  auto a = named("A"), hidden = named("H"), c = named("C");
  for (const auto& action : {a, hidden, c}) ASSERT_TRUE(list.Add(action));
  ASSERT_TRUE(hidden->SetVisible(false));

  menu.failNext = newError("RemoveMenu");
  ASSERT_FALSE(list.Remove(*a));
  EXPECT_EQ(shown(list), "A (H) C") << "a refused removal keeps the action";
  EXPECT_EQ(a->refCount(), 1);

  menu.log.clear();
  ASSERT_TRUE(list.Remove(*a));
  ASSERT_TRUE(list.Remove(*hidden));
  EXPECT_EQ(menu.log, std::vector<std::string>{"removing:A"}) << "hidden actions have no item to remove";
  EXPECT_EQ(hidden->refCount(), 0);

  menu.log.clear();
  ASSERT_TRUE(hidden->SetText("changed later"));
  EXPECT_TRUE(menu.log.empty()) << "the observer no longer handles changes of the hidden action it let go";
}

// a is also held by other, so its refCount is 2. A refused Clear keeps both actions and their
// counts; a successful one drops them to 1 and 0.
TEST(ActionList, ClearIsAllOrNothing) {
  RecordingHandler menu;
  ActionList list(&menu);
  auto a = named("A"), hidden = named("H");
  ActionList other;
  ASSERT_TRUE(list.Add(a));
  ASSERT_TRUE(list.Add(hidden));
  ASSERT_TRUE(other.Add(a));
  ASSERT_TRUE(hidden->SetVisible(false));

  menu.failNext = newError("RemoveMenu");
  ASSERT_FALSE(list.Clear());
  EXPECT_EQ(list.Len(), 2);
  EXPECT_EQ(a->refCount(), 2);
  EXPECT_EQ(hidden->refCount(), 1);

  ASSERT_TRUE(list.Clear());
  EXPECT_EQ(list.Len(), 0);
  EXPECT_EQ(a->refCount(), 1);
  EXPECT_EQ(hidden->refCount(), 0);
  menu.log.clear();
  ASSERT_TRUE(hidden->SetText("changed later"));
  EXPECT_TRUE(menu.log.empty()) << "cleared hidden actions keep no handler of the list's observer";
}

// AddMenu creates an action with the text and submenu, registers its id and appends it to the
// list.
TEST(ActionList, AddMenuMakesAnActionThatOpensTheSubmenu) {
  struct NoSubmenu : Submenu {
    ActionList actions;
    ActionList& Actions() override { return actions; }
    void Dispose() override {}
  };
  auto submenu = std::make_shared<NoSubmenu>();
  ActionList list;
  auto added = list.AddMenu("Recent", submenu);
  ASSERT_TRUE(added);
  EXPECT_EQ((*added)->Text(), "Recent");
  EXPECT_EQ((*added)->Menu(), submenu);
  EXPECT_EQ(idToAction().Find((*added)->Id()), *added);
  EXPECT_EQ(list.At(0), *added);
}

// Builds a list from a pattern: "|" a shown separator, "." a hidden one,
// upper-case letters visible actions, lower-case letters hidden ones. Then
// separators are reset to the pattern, since insertion already updates them.
struct Pattern {
  ActionList list;
  std::vector<std::shared_ptr<Action>> separators;

  // Every action is added first and given its pattern's visibility afterwards, because Add already
  // recomputes separators; this sets each separator exactly as the pattern says before the
  // recomputation under check.
  explicit Pattern(const std::string& pattern) {
    std::istringstream items(pattern);
    std::string item;
    std::vector<std::pair<std::shared_ptr<Action>, bool>> wanted;
    while (items >> item) {
      const bool separator = item == "|" || item == ".";
      auto action = separator ? Action::NewSeparator() : named(item);
      if (separator) separators.push_back(action);
      // The cast to unsigned char keeps isupper defined for any char value.
      wanted.emplace_back(action, separator ? item == "|" : std::isupper(static_cast<unsigned char>(item[0])) != 0);
      EXPECT_TRUE(list.Add(action));
    }
    for (auto& [action, visible] : wanted) EXPECT_TRUE(action->SetVisible(visible));
  }
  // "1" per shown separator, "0" per hidden one.
  std::string separatorStates() const {
    std::string states;
    for (const auto& separator : separators) states += separator->Visible() ? '1' : '0';
    return states;
  }
};

// From the cases: a separator shows only when a visible action precedes it with no shown separator
// between them and a visible action follows it somewhere later. Runs that contain only hidden
// actions therefore collapse to their first separator, so "A | B | c | D" gives 110.
TEST(SeparatorVisibility, SeparatorsShowOnlyBetweenGroupsThatShowSomething) {
  struct Case {
    const char* pattern;
    const char* separators;
  };
  const Case cases[] = {
      {"A | b | C", "10"},
      {"A |", "0"},
      {"| A", "0"},
      {"A | | B", "10"},
      {"A . B", "1"},
      {"a | B", "0"},
      {"A | b", "0"},
      {"A | b . c | D", "100"},
      {"A | B | c | D", "110"},
      {"| |", "00"},
      {"A B", ""},
  };
  for (const Case& c : cases) {
    Pattern built(c.pattern);
    ASSERT_TRUE(built.list.updateSeparatorVisibility()) << c.pattern;
    EXPECT_EQ(built.separatorStates(), c.separators) << c.pattern;
  }
}

// Separators update on every Add and Remove. A separator whose visibility is forced by a condition
// refuses to be hidden, and updateSeparatorVisibility returns that refusal.
TEST(SeparatorVisibility, FollowsInsertionAndRemovalAndStopsAtARefusingSeparator) {
  ActionList list;
  auto a = named("A"), separator = Action::NewSeparator(), b = named("B");
  ASSERT_TRUE(list.Add(a));
  ASSERT_TRUE(list.Add(separator));
  EXPECT_FALSE(separator->Visible()) << "nothing follows the separator yet";
  ASSERT_TRUE(list.Add(b));
  EXPECT_TRUE(separator->Visible());
  ASSERT_TRUE(list.Remove(*b));
  EXPECT_FALSE(separator->Visible());

  testing::BoolState forced(true);
  separator->SetVisibleCondition(forced.condition());
  auto result = list.updateSeparatorVisibility();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Message(), "VisibleCondition != nil");
}

}  // namespace
}  // namespace tessel
