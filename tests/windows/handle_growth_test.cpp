// Handles that a long-running program makes again and again: an icon drawn at
// ever new widths and an action given ever new images keep a bounded number,
// counted by the toolkit and, where the system counts them, by the system.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "pixel_surface.h"
#include "tessel/action.h"
#include "tessel/bitmap.h"
#include "tessel/icon.h"
#include "tessel/iconcache.h"
#include "tessel/menu.h"

namespace tessel {
namespace {

using testing_support::PixelSurface;

constexpr int drawnWidths = 2000;
constexpr int actionImages = 500;

// The process's user-object and GDI-object counts (GetGuiResources).
struct GuiObjects {
  DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
};

// Draws the program's icon (resource 2, 16 × 16) at every width from 1 to
// drawnWidths, each a DPI of its own; check runs after every drawing.
template <typename Check>
void drawAtEveryWidth(Check check) {
  auto icon = NewIconFromResourceId(2);
  ASSERT_TRUE(icon) << icon.error().Message();
  PixelSurface surface(64, 64);
  for (int width = 1; width <= drawnWidths; ++width) {
    auto drawn = (*icon)->drawStretched(surface.DC(), {0, 0, width, width});
    ASSERT_TRUE(drawn) << "width " << width << ": " << drawn.error().Message();
    check(**icon, width);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Gives an action shown in a menu actionImages new images, one after the
// other, the way a program changes an action's picture; check runs after each.
template <typename Check>
void setImagesOnAnAction(Check check) {
  auto menu = newPopupMenu();
  ASSERT_TRUE(menu) << menu.error().Message();
  auto action = Action::New();
  ASSERT_TRUE(action->SetText("그림"));
  ASSERT_TRUE((*menu)->Actions().Add(action));
  for (int i = 0; i < actionImages; ++i) {
    auto image = newBitmap({16, 16}, false, 96);
    ASSERT_TRUE(image) << image.error().Message();
    ASSERT_TRUE(action->SetImage(*image));
    check(**menu, i);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The bitmap the menu's first item shows.
HBITMAP itemBitmap(Menu& menu) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_BITMAP;
  EXPECT_TRUE(GetMenuItemInfoW(menu.handle(), 0, TRUE, &info));
  return info.hbmpItem;
}

TEST(HandleGrowth, AStretchedIconKeepsAFewHandlesWhateverTheWidths) {
  drawAtEveryWidth([](Icon& icon, int width) { ASSERT_LE(icon.handleCount(), 8u) << "after width " << width; });
}

TEST(HandleGrowth, TheIconCacheLetsGoOfImagesOnlyItStillHolds) {
  const std::size_t before = sharedIconCache().EntryCount();
  setImagesOnAnAction([&](Menu& menu, int i) {
    ASSERT_LE(sharedIconCache().EntryCount(), 2 * before + 32) << "after image " << i;
    // The item's bitmap, made from the current image, is alive.
    EXPECT_EQ(GetObjectType(itemBitmap(menu)), static_cast<DWORD>(OBJ_BITMAP)) << "image " << i;
  });
}

// The same with the system's counts. Wine's GetGuiResources answers 0
// (ERROR_CALL_NOT_IMPLEMENTED), so there this test is skipped.
TEST(HandleGrowthSystemCounts, UserAndGdiObjectsStayBounded) {
  if (GuiObjects{}.gdi == 0) GTEST_SKIP() << "GetGuiResources does not count objects on this system";
  struct Case {
    const char* what;
    void (*run)(const GuiObjects& start);
  } cases[] = {
      {"an icon drawn at 2,000 widths",
       [](const GuiObjects& start) {
         drawAtEveryWidth([&](Icon&, int width) {
           GuiObjects now;
           ASSERT_LE(now.user, start.user + 16) << "after width " << width;
           ASSERT_LE(now.gdi, start.gdi + 32) << "after width " << width;
         });
       }},
      {"500 images set on an action",
       [](const GuiObjects& start) {
         setImagesOnAnAction([&](Menu&, int i) {
           GuiObjects now;
           ASSERT_LE(now.user, start.user + 16) << "after image " << i;
           ASSERT_LE(now.gdi, start.gdi + 96) << "after image " << i;
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(GuiObjects{});
  }
}

}  // namespace
}  // namespace tessel
