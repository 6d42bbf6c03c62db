// The images of table views: which list a table gets and the indexes of its
// row images, on the real system (the shell's small-icon list included).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "image_files.h"
#include "sysbind/text.h"
#include "tessel/bitmap.h"
#include "tessel/icon.h"
#include "tessel/tableviewimages.h"

namespace tessel {
namespace {

using testing_support::PixelImage;
using testing_support::ScratchFolder;
using testing_support::SolidImage;

// This test program's own path: a file the shell has an icon for.
std::string thisProgram() {
  // GetModuleFileNameW fills the fixed MAX_PATH buffer, and the path goes out as UTF-8 because the
  // functions under test take std::string paths.
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return sysbind::ToUtf8(path);
}

std::shared_ptr<Bitmap> solidBitmap(int size, int dpi) {
  auto bitmap = newBitmap({size, size}, false, dpi);
  // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions returning
  // void; the message carries the library's error text.
  EXPECT_TRUE(bitmap) << bitmap.error().Message();
  return *bitmap;
}

// An image that is neither an icon nor a bitmap.
class OtherImage final : public Image {
 public:
  void Dispose() override {}
  // Every member is a no-op or a constant, so only its type sets it apart from bitmaps and icons;
  // the tests below expect index -1 for it.
  tessel::Size Size() const override { return {16, 16}; }
  Result<void> draw(HDC, Point) override { return Ok(); }
  Result<void> drawStretched(HDC, Rectangle) override { return Ok(); }
};

// Both sizes start at zero, so a call that fails reads as 0 x 0 and fails the size comparisons
// rather than yielding garbage.
Size iconSizeOf(HIMAGELIST list) {
  int width = 0, height = 0;
  ImageList_GetIconSize(list, &width, &height);
  return {width, height};
}

TEST(TableViewImages, TheShellGivesIconIndexesOfFilesFromItsSmallIconList) {
  auto found = iconIndexAndHImlForFilePath(thisProgram());
  // The shell's index is any non-negative slot in its list, so only its sign is checked; the list
  // handle itself is compared in a later test.
  EXPECT_GE(found.index, 0);
  ASSERT_NE(found.hIml, nullptr);
  EXPECT_EQ(iconSizeOf(found.hIml), (Size{16, 16}));

  ScratchFolder folder;
  // A name that does not exist in a fresh folder, so the shell has no icon and the test expects
  // the pair -1 and null.
  auto missing = iconIndexAndHImlForFilePath(folder.File("no such file.txt"));
  EXPECT_EQ(missing.index, -1);
  EXPECT_EQ(missing.hIml, nullptr);
}

TEST(TableViewImages, ImagesGetAListOfTheTablesOwnAndPathsTheSystemList) {
  auto own = imageListForImage(std::shared_ptr<Image>(solidBitmap(16, 96)), 96);
  ASSERT_TRUE(own) << own.error().Message();
  EXPECT_FALSE(own->IsSystemList());
  EXPECT_EQ(iconSizeOf(own->Handle()), (Size{16, 16}));
  EXPECT_EQ(ImageList_GetImageCount(own->Handle()), 0);

  // No image at 144 dpi still gets a list of its own, sized by scaling 16 by 144 / 96: 16 x 1.5 =
  // 24.
  auto large = imageListForImage(std::monostate{}, 144);
  ASSERT_TRUE(large);
  EXPECT_EQ(iconSizeOf(large->Handle()), (Size{24, 24})) << "the small-icon size at the DPI";

  auto named = imageListForImage(std::string("APPICON"), 96);
  ASSERT_TRUE(named) << named.error().Message();
  EXPECT_FALSE(named->IsSystemList()) << "a resource name stands for its image";

  HIMAGELIST system = iconIndexAndHImlForFilePath(thisProgram()).hIml;
  {
    auto path = imageListForImage(thisProgram(), 96);
    ASSERT_TRUE(path) << path.error().Message();
    EXPECT_TRUE(path->IsSystemList());
    EXPECT_EQ(path->Handle(), system);
  }
  EXPECT_GT(ImageList_GetImageCount(system), 0) << "the system list outlives the table's use of it";

  ScratchFolder folder;
  auto missing = imageListForImage(folder.File("gone.txt"), 96);
  ASSERT_FALSE(missing);
  // The error names the path as it was passed, so the expected text is built from the same
  // folder.File call.
  EXPECT_EQ(missing.error().Message(), "SHGetFileInfo gave no system image list for '" + folder.File("gone.txt") + "'");
}

TEST(TableViewImages, ImagesAreAddedOnceAtTheListsDPI) {
  auto list = imageListForImage(std::monostate{}, 144);
  ASSERT_TRUE(list);
  HIMAGELIST handle = list->Handle();
  imageIndexByImage byImage;

  auto icon = NewIconFromResourceId(2);
  ASSERT_TRUE(icon);
  std::shared_ptr<Image> iconImage = *icon;
  // Each distinct image takes the next free slot, so the indexes run 0, 1, 2, 3 in the order added
  // here; a second add of the same image returns its slot and adds nothing.
  EXPECT_EQ(imageIndexAddIfNotExists(iconImage, handle, byImage, 144), 0);
  EXPECT_EQ(imageIndexAddIfNotExists(iconImage, handle, byImage, 144), 0) << "remembered";

  // A 96-dpi bitmap becomes one 24 x 24 image, not several 16-pixel slices.
  std::shared_ptr<Image> bitmap = solidBitmap(16, 96);
  EXPECT_EQ(imageIndexAddIfNotExists(bitmap, handle, byImage, 144), 1);
  EXPECT_EQ(ImageList_GetImageCount(handle), 2);

  // A drawn icon with a 96-dpi handle only is drawn anew for 144 dpi.
  auto drawn = newIconFromImageForDPI(*solidBitmap(16, 96), 96);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(imageIndexAddIfNotExists(std::shared_ptr<Image>(*drawn), handle, byImage, 144), 2);

  EXPECT_EQ(imageIndexAddIfNotExists(std::string("APPICON"), handle, byImage, 144), 3) << "a name is its image";
  EXPECT_EQ(imageIndexAddIfNotExists(std::string("APPICON"), handle, byImage, 144), 3);
  // Four remembered: the icon, the bitmap, the drawn icon and the name.
  EXPECT_EQ(byImage.size(), 4u);

  // Nothing else is added, and nothing else is remembered.
  const ImageValue others[] = {std::monostate{}, std::string("no such image"), std::int64_t{2},
                               std::shared_ptr<Image>(std::make_shared<OtherImage>()), std::shared_ptr<Image>()};
  // Each value here is either unusable or unknown, and the count checks below confirm none of them
  // reached the map or the list.
  for (const ImageValue& other : others) EXPECT_EQ(imageIndexAddIfNotExists(other, handle, byImage, 144), -1);
  std::shared_ptr<Image> unadded = solidBitmap(24, 144);
  // With a null list the call gives -1 before remembering anything, so the map stays at four.
  EXPECT_EQ(imageIndexAddIfNotExists(unadded, nullptr, byImage, 144), -1) << "no list to add to";
  EXPECT_EQ(byImage.size(), 4u);
  EXPECT_EQ(ImageList_GetImageCount(handle), 4);
}

TEST(TableViewImages, TheSystemListTakesFilePathsOnly) {
  std::string program = thisProgram();
  auto list = imageListForImage(program, 96);
  ASSERT_TRUE(list);
  imageIndexByImage byImage;
  iconIndexByFilePath byPath;

  // The true argument marks the list as the system's: paths go to the shell and their index is
  // cached in byPath, keyed by the path.
  std::int32_t index = imageIndexMaybeAdd(program, list->Handle(), true, byImage, byPath, 96);
  EXPECT_EQ(index, iconIndexAndHImlForFilePath(program).index);
  EXPECT_GE(index, 0);
  EXPECT_EQ(byPath, (iconIndexByFilePath{{program, index}}));
  // The second call is answered from byPath with the same index.
  EXPECT_EQ(imageIndexMaybeAdd(program, list->Handle(), true, byImage, byPath, 96), index);

  ScratchFolder folder;
  EXPECT_EQ(imageIndexMaybeAdd(folder.File("gone.txt"), list->Handle(), true, byImage, byPath, 96), -1);
  EXPECT_EQ(imageIndexMaybeAdd(std::shared_ptr<Image>(solidBitmap(16, 96)), list->Handle(), true, byImage, byPath, 96),
            -1)
      << "images do not go into the system's list";
  EXPECT_EQ(byPath.size(), 1u);
  // byImage stays empty because the image was refused, not merely not added.
  EXPECT_TRUE(byImage.empty());

  // A list of the table's own takes images and no paths.
  auto own = imageListForImage(std::monostate{}, 96);
  ASSERT_TRUE(own);
  // With false the list is the table's own, so the image takes slot 0 and the program's path below
  // gets -1 without touching byPath.
  EXPECT_EQ(imageIndexMaybeAdd(std::shared_ptr<Image>(solidBitmap(16, 96)), own->Handle(), false, byImage, byPath, 96),
            0);
  EXPECT_EQ(imageIndexMaybeAdd(program, own->Handle(), false, byImage, byPath, 96), -1);
  EXPECT_EQ(byPath.size(), 1u);
}

}  // namespace
}  // namespace tessel
