// Building layout item trees from live widgets and applying layout results
// to real windows, under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "../native/layout_fixtures.h"
#include "tessel/applylayoutresults.h"
#include "tessel/boxlayout.h"
#include "tessel/container.h"
#include "tessel/layoutitemtree.h"
#include "tessel/layoutperformer.h"
#include "tessel/registeredmessages.h"
#include "tessel/windowgroup.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;
using tessel::Owned;
using tessel::Rectangle;
using tessel::WindowHandle;

// Converts the native handle to the layout library's WindowHandle, so tests can compare it with
// the handles stored in items and results.
WindowHandle handleOf(const tessel::Window& window) { return reinterpret_cast<WindowHandle>(window.Handle()); }

// A widget whose item has a fixed ideal size.
class SizedWidget : public TestWidget {
 public:
  // With the flags below, the item reports this size and can grow and shrink only horizontally;
  // the flag test expects exactly HGrowable | HShrinkable from it.
  tessel::Size ideal{50, 20};
  std::unique_ptr<tessel::LayoutItem> CreateLayoutItem(std::shared_ptr<tessel::LayoutContext> ctx) override {
    tessel::testing::Hints hints;
    hints.flags = tessel::HGrowable | tessel::HShrinkable;
    hints.ideal = ideal;
    return std::make_unique<tessel::testing::FakeItem>(std::move(ctx), 0, hints);
  }
  // Counts WM_WINDOWPOSCHANGING among the recorded messages. A window whose position or size is
  // set receives one, so zero means applyLayoutResults left the window alone.
  int positionChanges() const { return static_cast<int>(std::count(received.begin(), received.end(), WM_WINDOWPOSCHANGING)); }
};

// A combo box as far as layout results are concerned.
class ComboWidget : public SizedWidget, public tessel::ComboBoxish {};

// A form whose children live in a client composite, as real forms keep them.
class ClientForm : public TestForm, public tessel::Container {
 public:
  // Holds the form's children. It stays null until makeClientForm has created the form's window.
  Owned<tessel::Composite> client;

  // Each container call goes to the client composite. Children and Layout return null while the
  // client is absent, but SetLayout requires the client to exist.
  tessel::ContainerBase* AsContainerBase() noexcept override { return client.get(); }
  tessel::WidgetList* Children() noexcept override { return client ? client->Children() : nullptr; }
  tessel::Layout* Layout() const override { return client ? client->Layout() : nullptr; }
  tessel::Result<void> SetLayout(tessel::Layout* layout) override { return client->SetLayout(layout); }
  // RequestLayout and DPI go to TestForm's versions rather than the container's.
  void RequestLayout() override { TestForm::RequestLayout(); }
  int DPI() const override { return TestForm::DPI(); }
};

// Creates a 500x400 popup at (30,30). If window creation fails, the failure is recorded and the
// form is returned without a client composite.
Owned<ClientForm> makeClientForm() {
  Owned<ClientForm> form(new ClientForm());
  tessel::WindowCfg cfg;
  cfg.Window = form.get();
  cfg.ClassName = mainWindowClass;
  cfg.Style = WS_POPUP;
  cfg.X = 30;
  cfg.Y = 30;
  cfg.Width = 500;
  cfg.Height = 400;
  tessel::Result<void> made = tessel::initWindowWithCfg(cfg);
  EXPECT_TRUE(made) << made.error().Message();
  if (!made) return form;
  // The composite can only be made once the form's window exists, since it is created as the
  // form's child.
  form->client = makeComposite(form.get());
  showWithoutActivating(*form);
  return form;
}

// A brush that needs painting per window (a tiled bitmap, say).
class NonUniformBrush : public tessel::Brush {
 public:
  void Dispose() override {}
  void attachWindow(tessel::BrushUser&) override {}
  void detachWindow(tessel::BrushUser&) override {}
  HBRUSH handle() const override { return static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)); }
  LOGBRUSH logbrush() const override { return {BS_SOLID, RGB(128, 128, 128), 0}; }
  // Returning false marks the background as needing painting per window, so applyLayoutResults
  // must invalidate widgets that only move over it.
  bool simple() const override { return false; }
};

// GetUpdateRect with a null rectangle only reports whether an update region exists; FALSE avoids
// triggering an erase.
bool hasUpdateRegion(const tessel::Window& window) { return GetUpdateRect(window.Handle(), nullptr, FALSE); }

// ---- Building the item tree ----

struct LayoutItemTreeTest : ::testing::Test {
  Owned<ClientForm> form = makeClientForm();
  // Binding this reference relies on form being declared, and so initialized, before it.
  tessel::Composite& client = *form->client;
};

TEST_F(LayoutItemTreeTest, ItemsMirrorTheWidgetsInListOrder) {
  ASSERT_TRUE(client.SetLayout(tessel::NewVBoxLayout()));
  auto first = makeWidget<SizedWidget>(&client);
  auto hidden = makeWidget<SizedWidget>(&client);
  // This composite is a child of the client but gets no item, so the root ends up with three
  // children rather than four.
  auto noLayout = makeComposite(&client);  // a container without a layout: no item
  auto last = makeWidget<SizedWidget>(&client);
  ASSERT_TRUE(first->SetAlignment(tessel::Alignment2D::AlignCenterRight));
  ASSERT_TRUE(first->SetMinMaxSize({30, 10}, {300, 100}));
  hidden->SetVisible(false);
  // A hidden widget still gets an item, marked invisible; this flag shows up as
  // ConsumingSpaceWhenInvisible.
  ASSERT_TRUE(hidden->SetAlwaysConsumeSpace(true));

  // The tree is built from the form, yet its children are the client composite's widgets.
  std::unique_ptr<tessel::ContainerLayoutItem> root = tessel::CreateLayoutItemsForContainer(*form);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Handle(), handleOf(*form)) << "a form's item carries the form's window";
  const auto& children = root->Children();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->Handle(), handleOf(*first));
  EXPECT_EQ(children[1]->Handle(), handleOf(*hidden));
  EXPECT_EQ(children[2]->Handle(), handleOf(*last));
  for (const auto& child : children) {
    EXPECT_EQ(child->Parent(), root.get());
    EXPECT_EQ(child->Context(), root->Context()) << "one context per pass";
  }

  const tessel::Geometry& g = children[0]->Geometry();
  EXPECT_EQ(g.Alignment, tessel::Alignment2D::AlignCenterRight);
  EXPECT_EQ(g.MinSize, first->MinSizePixels());
  EXPECT_EQ(g.MaxSize, first->MaxSizePixels());
  EXPECT_TRUE(children[0]->Visible());
  EXPECT_FALSE(children[1]->Visible());
  EXPECT_TRUE(children[1]->Geometry().ConsumingSpaceWhenInvisible);

  const tessel::ContainerLayoutItemBase& base = *root->AsContainerLayoutItemBase();
  // A VBox with children reports margins of 9 on each side and spacing 6. The empty-container test
  // below shows different margins from the default layout.
  EXPECT_EQ(base.margins96dpi, (tessel::Margins{9, 9, 9, 9})) << "the client's own layout with children";
  EXPECT_EQ(base.spacing96dpi, 6);
}

TEST_F(LayoutItemTreeTest, ContainersWithoutChildrenOrLayoutGetTheDefaultLayout) {
  // The form's client has no layout at all: a horizontal box, no margins.
  auto widget = makeWidget<SizedWidget>(&client);
  std::unique_ptr<tessel::ContainerLayoutItem> root = tessel::CreateLayoutItemsForContainer(*form);
  ASSERT_TRUE(root);
  // With no layout on the client, the default applies: no margins, spacing 6.
  EXPECT_EQ(root->AsContainerLayoutItemBase()->margins96dpi, tessel::Margins{});
  EXPECT_EQ(root->AsContainerLayoutItemBase()->spacing96dpi, 6);
  ASSERT_EQ(root->Children().size(), 1u);

  // A widget container with a layout but no children keeps its own
  // orientation, with the default's margins and spacing.
  auto empty = makeComposite(&client);
  auto column = tessel::NewVBoxLayout();
  ASSERT_TRUE(column->SetSpacing(11));
  ASSERT_TRUE(empty->SetLayout(std::move(column)));
  // The spacing of 11 set above is not reported. With no children, the item takes the default's
  // margins and spacing of 6, while keeping its class from the composite's VBox layout.
  std::unique_ptr<tessel::LayoutItem> item = tessel::createLayoutItemForWidget(*empty);
  ASSERT_TRUE(item && item->AsContainer());
  const auto& emptyBase = *item->AsContainer()->AsContainerLayoutItemBase();
  EXPECT_EQ(emptyBase.margins96dpi, tessel::Margins{});
  EXPECT_EQ(emptyBase.spacing96dpi, 6);
  EXPECT_TRUE(emptyBase.children.empty());
  EXPECT_TRUE(dynamic_cast<tessel::boxLayoutItem*>(item.get())) << "made by the composite's own layout";
}

TEST_F(LayoutItemTreeTest, NestedContainersBecomeSubtrees) {
  ASSERT_TRUE(client.SetLayout(tessel::NewVBoxLayout()));
  auto row = makeComposite(&client);
  ASSERT_TRUE(row->SetLayout(tessel::NewHBoxLayout()));
  auto a = makeWidget<SizedWidget>(row.get());
  auto b = makeWidget<SizedWidget>(row.get());

  // Built from the client rather than the form, so the root carries the client's own handle.
  std::unique_ptr<tessel::ContainerLayoutItem> root = tessel::CreateLayoutItemsForContainer(client);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Handle(), handleOf(client));
  ASSERT_EQ(root->Children().size(), 1u);
  const tessel::ContainerLayoutItem* rowItem = root->Children()[0]->AsContainer();
  ASSERT_TRUE(rowItem);
  EXPECT_EQ(rowItem->Handle(), handleOf(*row));
  ASSERT_EQ(rowItem->Children().size(), 2u);
  EXPECT_EQ(rowItem->Children()[1]->Handle(), handleOf(*b));
  EXPECT_EQ(rowItem->Children()[1]->Parent(), rowItem);
  EXPECT_EQ(rowItem->Context(), root->Context());
}

TEST_F(LayoutItemTreeTest, AContainersLayoutFlagsAreItsChildrensUnion) {
  auto row = makeComposite(&client);
  ASSERT_TRUE(row->SetLayout(tessel::NewHBoxLayout()));
  auto a = makeWidget<SizedWidget>(row.get());
  auto b = makeWidget<SizedWidget>(row.get());
  EXPECT_EQ(a->LayoutFlags(), tessel::HGrowable | tessel::HShrinkable);
  // The row's flags are the union of its two children's flags, both HGrowable | HShrinkable.
  EXPECT_EQ(row->LayoutFlags(), tessel::HGrowable | tessel::HShrinkable) << "not the flags of an empty box";
  auto none = makeComposite(&client);
  // A composite without a layout reports no flags at all.
  EXPECT_EQ(none->LayoutFlags(), 0) << "a container without a layout takes no part";
}

// ---- Applying results ----

struct ApplyLayoutTest : ::testing::Test {
  Owned<ClientForm> form = makeClientForm();
  tessel::Composite& client = *form->client;
  Owned<SizedWidget> first = makeWidget<SizedWidget>(&client);
  // Both widgets are children of the client, which is the container named by resultFor.
  Owned<SizedWidget> second = makeWidget<SizedWidget>(&client);

  void SetUp() override {
    ASSERT_TRUE(first->SetBoundsPixels({10, 10, 80, 24}));
    ASSERT_TRUE(second->SetBoundsPixels({10, 40, 80, 24}));
    // Delivers the messages caused by the initial placement before the logs are cleared. Otherwise
    // positionChanges would count the setup's own moves.
    pumpPending();
    first->received.clear();
    second->received.clear();
  }

  // Every result names the client as its container; the test for widgets that changed parents
  // overrides this field.
  tessel::LayoutResult resultFor(std::vector<std::pair<const tessel::Window*, Rectangle>> placed) {
    tessel::LayoutResult result{handleOf(client), {}};
    for (auto [window, bounds] : placed) result.items.push_back({handleOf(*window), bounds});
    return result;
  }
};

TEST_F(ApplyLayoutTest, ChangedBoundsMoveTheWindows) {
  ASSERT_TRUE(tessel::applyLayoutResults({resultFor({{first.get(), {5, 6, 100, 30}}, {second.get(), {5, 40, 100, 30}}})},
                                         nullptr));
  EXPECT_EQ(first->BoundsPixels(), (Rectangle{5, 6, 100, 30}));
  EXPECT_EQ(second->BoundsPixels(), (Rectangle{5, 40, 100, 30}));
}

// Focus is cleared first so that the focus step has to pick a window.
TEST_F(ApplyLayoutTest, UnchangedBoundsMoveNothingButTheFocusCheckRuns) {
  SetFocus(nullptr);
  ASSERT_EQ(GetFocus(), nullptr);
  ASSERT_TRUE(tessel::applyLayoutResults(
      {resultFor({{first.get(), first->BoundsPixels()}, {second.get(), second->BoundsPixels()}})}, nullptr));
  EXPECT_EQ(first->positionChanges(), 0);
  EXPECT_EQ(second->positionChanges(), 0);
  // first is the earliest child, so it is the first tab stop.
  EXPECT_EQ(GetFocus(), first->Handle()) << "no window of the form had the focus: the first tab stop gets it";
}

TEST_F(ApplyLayoutTest, TheFocusStaysWithAWidgetOfTheForm) {
  ASSERT_TRUE(second->SetFocus());
  ASSERT_TRUE(tessel::applyLayoutResults({resultFor({{first.get(), {0, 0, 90, 24}}})}, nullptr));
  EXPECT_EQ(GetFocus(), second->Handle());
}

TEST_F(ApplyLayoutTest, TheFirstCandidateSkipsHiddenAndDisabledWidgets) {
  // first is hidden and the newly added widget is disabled, so the only remaining candidate is
  // second.
  first->SetVisible(false);
  auto disabled = makeWidget<SizedWidget>(&client);
  disabled->SetEnabled(false);
  SetFocus(nullptr);
  ASSERT_TRUE(tessel::applyLayoutResults({resultFor({{second.get(), {0, 0, 90, 24}}})}, nullptr));
  EXPECT_EQ(GetFocus(), second->Handle());
}

TEST_F(ApplyLayoutTest, ResultsWithoutWidgetsAreSkipped) {
  SetFocus(nullptr);
  // These handles belong to no widget, and the second result has no items. Nothing is moved, and
  // no form is found to check focus on.
  tessel::LayoutResult result{handleOf(client), {{0, {0, 0, 10, 10}}, {0x7fff0, {0, 0, 10, 10}}}};
  ASSERT_TRUE(tessel::applyLayoutResults({result, tessel::LayoutResult{handleOf(client), {}}}, nullptr));
  EXPECT_EQ(GetFocus(), nullptr) << "no widget met: no form, no focus check";
}

TEST_F(ApplyLayoutTest, AComboBoxKeepsItsHeightWhenOnePixelOff) {
  auto combo = makeWidget<ComboWidget>(&client);
  struct Case {
    const char* name;
    Rectangle next;
    bool moves;
  } cases[] = {
      {"one pixel higher", {10, 70, 80, 25}, false},
      {"two pixels higher", {10, 70, 80, 26}, true},
      {"one pixel lower", {10, 70, 80, 23}, true},
      {"one pixel higher and moved", {11, 70, 80, 25}, true},
      {"one pixel higher and wider", {10, 70, 81, 25}, true},
  };
  for (const Case& c : cases) {
    // Reset each round, so every case starts from the same 24-pixel height.
    ASSERT_TRUE(combo->SetBoundsPixels({10, 70, 80, 24}));
    ASSERT_TRUE(tessel::applyLayoutResults({resultFor({{combo.get(), c.next}})}, nullptr));
    const Rectangle expected = c.moves ? c.next : Rectangle{10, 70, 80, 24};
    EXPECT_EQ(combo->BoundsPixels(), expected) << c.name;
  }
  // Any other widget moves for one pixel too.
  ASSERT_TRUE(tessel::applyLayoutResults({resultFor({{first.get(), {10, 10, 80, 25}}})}, nullptr));
  EXPECT_EQ(first->BoundsPixels(), (Rectangle{10, 10, 80, 25}));
}

TEST_F(ApplyLayoutTest, MovedWidgetsOverAComplexBackgroundRepaint) {
  client.SetBackground(std::make_shared<NonUniformBrush>());
  // Paints the form, then validates both widgets. Any update region found afterwards must
  // therefore come from applyLayoutResults.
  UpdateWindow(form->Handle());
  ValidateRect(first->Handle(), nullptr);
  ValidateRect(second->Handle(), nullptr);
  ASSERT_FALSE(hasUpdateRegion(*first));

  // first only moves (same size): it must repaint the background it now shows;
  // second is resized, which repaints it anyway.
  ASSERT_TRUE(tessel::applyLayoutResults({resultFor({{first.get(), {20, 10, 80, 24}}, {second.get(), {10, 40, 90, 30}}})},
                                         nullptr));
  // first kept its 80x24 size and moved only from x 10 to 20. The region therefore comes from the
  // non-uniform background, not from a resize.
  EXPECT_TRUE(hasUpdateRegion(*first));

  // Over a simple background, a move alone repaints nothing.
  auto plainForm = makeClientForm();
  auto plain = makeWidget<SizedWidget>(plainForm->client.get());
  UpdateWindow(plainForm->Handle());
  ValidateRect(plain->Handle(), nullptr);
  tessel::LayoutResult result{handleOf(*plainForm->client), {{handleOf(*plain), {30, 0, 80, 24}}}};
  ASSERT_TRUE(tessel::applyLayoutResults({result}, nullptr));
  EXPECT_FALSE(hasUpdateRegion(*plain));
}

TEST_F(ApplyLayoutTest, AResultMovesOnlyWidgetsThatAreStillItsContainersChildren) {
  // A result computed before the widget changed parents must leave it alone.
  auto other = makeComposite(form.get());
  struct Case {
    const char* name;
    // When set, the result names the form itself. The form's children are its client composite's,
    // so the widget still belongs to it.
    bool forTheForm;  // the form's own result: its client composite's children
    std::function<void(SizedWidget&)> change;
    bool moves;
  } cases[] = {
      {"still a child", false, [](SizedWidget&) {}, true},
      {"still a child, the form's result", true, [](SizedWidget&) {}, true},
      {"moved to another container", false, [&](SizedWidget& w) { ASSERT_TRUE(w.SetParent(other.get())); }, false},
      {"taken out of every container", false, [](SizedWidget& w) { ASSERT_TRUE(w.SetParent(nullptr)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto widget = makeWidget<SizedWidget>(&client);
    ASSERT_TRUE(widget->SetBoundsPixels({10, 70, 80, 24}));
    // The result is computed while the widget is still a child of the client; the change below
    // happens afterwards.
    tessel::LayoutResult result = resultFor({{widget.get(), {40, 90, 60, 20}}});
    if (c.forTheForm) result.container = handleOf(*form);
    c.change(*widget);
    const Rectangle before = widget->BoundsPixels();
    widget->received.clear();
    ASSERT_TRUE(tessel::applyLayoutResults({result}, nullptr));
    // A move shows as exactly one WM_WINDOWPOSCHANGING. In cases that must not move, the bounds
    // are also compared.
    EXPECT_EQ(widget->positionChanges(), c.moves ? 1 : 0);
    if (!c.moves) EXPECT_EQ(widget->BoundsPixels(), before);
  }
}

TEST_F(ApplyLayoutTest, TheStopwatchTimesEachApplication) {
  tessel::stopwatch watch;
  ASSERT_TRUE(tessel::applyLayoutResults({resultFor({{first.get(), {1, 1, 80, 24}}})}, &watch));
  // An empty result list is still timed, so the stopwatch records two applications under
  // "applyLayoutResults".
  ASSERT_TRUE(tessel::applyLayoutResults({}, &watch));
  const std::optional<tessel::stopwatchStats> stats = watch.Stats("applyLayoutResults");
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->count, 2);
}

// The window group applies a form's pending layout before its queued calls.
TEST_F(ApplyLayoutTest, PendingLayoutsAreAppliedByTheWindowGroup) {
  std::shared_ptr<tessel::WindowGroup> group = form->sharedGroup();
  ASSERT_TRUE(group);
  bool movedBeforeCall = false;
  // This queues a pending layout for the form without applying it. The queued call below only
  // reads first's bounds.
  group->synchronizeLayout({handleOf(*form), nullptr, {resultFor({{first.get(), {3, 4, 60, 20}}})}});
  group->Synchronize([&] { movedBeforeCall = first->BoundsPixels() == Rectangle{3, 4, 60, 20}; });
  // Posting the group's sync message makes it process its queue. The flag becomes true only if the
  // pending layout was applied before the queued call ran.
  PostMessageW(form->Handle(), tessel::syncMessage(), 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return movedBeforeCall; }));
}

}  // namespace
