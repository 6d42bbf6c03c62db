// Bitmaps, icons, the icon cache, the resource manager and image lists on
// the real system, with image files written at test time.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <map>
#include <utility>

#include "drawing_fixtures.h"
#include "image_files.h"
#include "sysbind/comctl32.h"
#include "sysbind/gdi32.h"
#include "sysbind/kernel32.h"
#include "tessel/bitmap.h"
#include "tessel/brush.h"
#include "tessel/canvas.h"
#include "tessel/cursor.h"
#include "tessel/icon.h"
#include "tessel/iconcache.h"
#include "tessel/imagelist.h"
#include "tessel/resourcemanager.h"

namespace tessel {
namespace {

using testing_support::PixelImage;
using testing_support::PixelSurface;
using testing_support::ScratchFolder;
using testing_support::SolidImage;

// Test colours as 0xAARRGGBB, all fully opaque.
constexpr std::uint32_t white = 0xFFFFFFFF;
constexpr std::uint32_t red = 0xFFFF0000;
constexpr std::uint32_t blue = 0xFF0000FF;

// The width of an icon's colour bitmap; -1 when the handle is no icon.
int iconWidth(HICON icon) {
  // GetIconInfo hands back its own colour and mask bitmaps, which are deleted below. A failed
  // call, as for a destroyed handle, gives -1.
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return -1;
  BITMAP bitmap{};
  // An icon without a colour bitmap is measured by its mask instead.
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

std::uint8_t alphaOf(std::uint32_t pixel) { return static_cast<std::uint8_t>(pixel >> 24); }
std::uint32_t rgbOf(std::uint32_t pixel) { return pixel & 0xFFFFFF; }

// The bitmap's pixels, top row first.
PixelImage readPixels(Bitmap& bitmap) {
  PixelImage image;
  // The image is filled inside the withPixels callback. If withPixels fails, the EXPECT below
  // reports it and the returned image stays empty.
  auto read = bitmap.withPixels([&](BITMAPINFO& info, HDC, std::span<std::uint32_t> pixels) -> Result<void> {
    image.width = info.bmiHeader.biWidth;
    image.height = info.bmiHeader.biHeight;
    for (int y = image.height - 1; y >= 0; --y)  // rows come bottom first
      for (int x = 0; x < image.width; ++x) image.pixels.push_back(pixels[static_cast<std::size_t>(y * image.width + x)]);
    return Ok();
  });
  EXPECT_TRUE(read) << read.error().Message();
  return image;
}

// Replaces the bitmap's pixels (top row first).
void writePixels(Bitmap& bitmap, const PixelImage& image) {
  // After the span is filled, SetDIBits copies it into the bitmap's handle, so drawing code that
  // reads the handle sees the new pixels.
  auto written = bitmap.withPixels([&](BITMAPINFO& info, HDC screen, std::span<std::uint32_t> pixels) -> Result<void> {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        pixels[static_cast<std::size_t>((image.height - 1 - y) * image.width + x)] = image.At(x, y);
    EXPECT_NE(sysbind::SetDIBits(screen, bitmap.handle(), 0, static_cast<UINT>(image.height), pixels.data(), &info,
                                 DIB_RGB_COLORS), 0);
    return Ok();
  });
  ASSERT_TRUE(written);
}

std::shared_ptr<Bitmap> bitmapOf(const PixelImage& image) {
  // The bitmap is opaque and made at 96 dpi, so its size in pixels equals the image size.
  auto bitmap = newBitmap({image.width, image.height}, false, 96);
  EXPECT_TRUE(bitmap) << bitmap.error().Message();
  writePixels(**bitmap, image);
  return *bitmap;
}

// The colour at (x, y) of an image drawn onto white at 16 x 16.
std::uint32_t colourAt(Image& image, int x, int y) {
  // The white background makes transparent parts show as white, and rgbOf drops alpha so results
  // compare as plain 0xRRGGBB.
  PixelSurface surface(16, 16, white);
  EXPECT_TRUE(image.drawStretched(surface.DC(), {0, 0, 16, 16}));
  return rgbOf(surface.At(x, y));
}
std::uint32_t middleColourOf(Image& image) { return colourAt(image, 8, 8); }

// Whether the application icon was drawn: its background left of the arrow is blue.
bool looksLikeTheAppIcon(Image& image) {
  // Rather than an exact colour, the check only needs a strong blue byte and a weak red byte at
  // (3, 8), which leaves room for scaling and blending differences.
  std::uint32_t background = colourAt(image, 3, 8);
  return (background & 0xFF) > 0xC0 && (background >> 16) < 0x60;
}

TEST(Bitmap, TransparentBitmapIsOpaqueExactlyWhereDrawn) {
  // The third argument makes this bitmap transparent, so pixels start with alpha 0 until something
  // is drawn.
  auto bitmap = newBitmap({20, 10}, true, 96);
  ASSERT_TRUE(bitmap) << bitmap.error().Message();
  auto brush = NewSolidColorBrush(ColorFromRGB(0x20, 0x40, 0x60));
  {
    auto canvas = NewCanvasFromImage(**bitmap);
    ASSERT_TRUE(canvas) << canvas.error().Message();
    // The rectangle is x, y, width, height. {2, 3, 5, 4} covers x 2 to 6 and y 3 to 6, which is
    // the inside test below.
    ASSERT_TRUE(canvas->FillRectanglePixels(**brush, {2, 3, 5, 4}));
  }  // disposing of the canvas post-processes the bitmap
  PixelImage pixels = readPixels(**bitmap);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
      // With ASSERT inside the loop, the test stops at the first wrong pixel rather than reporting
      // up to 200 failures.
      ASSERT_EQ(alphaOf(pixels.At(x, y)), inside ? 255 : 0) << x << ", " << y;
      if (inside) {
        ASSERT_EQ(rgbOf(pixels.At(x, y)), 0x204060u);
      }
    }
  // hasTransparency returns a result: ASSERT checks that the query worked, and EXPECT checks its
  // answer.
  auto transparent = (*bitmap)->hasTransparency();
  ASSERT_TRUE(transparent);
  EXPECT_TRUE(*transparent);
}

TEST(Bitmap, SizesPackedCopyAndBadSizes) {
  auto bitmap = newBitmap({30, 15}, false, 144);
  ASSERT_TRUE(bitmap);
  // The bitmap is 30 x 15 pixels at 144 dpi, which is 30 * 96 / 144 = 20 by 15 * 96 / 144 = 10 in
  // 96-dpi units.
  EXPECT_EQ((*bitmap)->sizePixels(), (Size{30, 15}));
  EXPECT_EQ((*bitmap)->Size(), (Size{20, 10})) << "96-dpi units";
  // packedDIB is global memory, so it is locked to read the header and unlocked after.
  auto* header = static_cast<BITMAPINFOHEADER*>(sysbind::GlobalLock((*bitmap)->packedDIB()));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->biWidth, 30);
  EXPECT_EQ(header->biHeight, 15);
  EXPECT_EQ(header->biBitCount, 32);
  EXPECT_EQ(header->biXPelsPerMeter, 5669) << "144 dpi = 5669.29 pixels per metre";
  sysbind::GlobalUnlock((*bitmap)->packedDIB());
  auto opaque = (*bitmap)->hasTransparency();
  ASSERT_TRUE(opaque);
  EXPECT_TRUE(*opaque) << "a new opaque bitmap is all zero, alpha included";

  // The rejected sizes are a zero width, a negative height and 70000 x 70000, whose 32-bit pixels
  // would need about 19.6 GB. All three must fail with the same message prefix.
  for (Size bad : {Size{0, 5}, Size{5, -1}, Size{70000, 70000}}) {
    auto made = newBitmap(bad, true, 96);
    ASSERT_FALSE(made);
    // rfind(text, 0) == 0 tests that the message starts with the text.
    EXPECT_EQ(made.error().Message().rfind("invalid bitmap size", 0), 0u) << made.error().Message();
  }
  (*bitmap)->Dispose();
  (*bitmap)->Dispose();
  // After two Dispose calls the bitmap has no handle, and the second call does not fail.
  EXPECT_EQ((*bitmap)->handle(), nullptr);
}

// Half-transparent black in every pixel (alpha 128, premultiplied), and
// optionally one fully transparent pixel in the top left corner.
PixelImage halfBlack(bool withTransparentPixel) {
  // Alpha 128 over a black colour is already premultiplied, since a colour of 0 stays 0.
  PixelImage image = SolidImage(4, 4, 0x80000000);
  // pixels[0] is the top-left pixel.
  if (withTransparentPixel) image.pixels[0] = 0;
  return image;
}

TEST(Bitmap, OpaqueStretchesWithHalftoneAndTransparentBlends) {
  // No pixel with alpha 0 counts as opaque: stretched, it is copied as it is.
  auto opaque = bitmapOf(halfBlack(false));
  PixelSurface stretched(8, 8, white);
  ASSERT_TRUE(opaque->drawStretched(stretched.DC(), {0, 0, 8, 8}));
  // (5, 5) of the doubled image comes from an inner source pixel, and it stays black because
  // stretching copies rather than blends.
  EXPECT_EQ(rgbOf(stretched.At(5, 5)), 0u) << "copied: black, not blended";

  // At its own size it is blended.
  PixelSurface sameSize(4, 4, white);
  ASSERT_TRUE(opaque->drawStretched(sameSize.DC(), {0, 0, 4, 4}));
  std::uint32_t blended = rgbOf(sameSize.At(2, 2));
  // Half-transparent black over white gives about 255 * (1 - 128 / 255) = 127 per channel. The
  // blue byte is checked within 2 to allow for rounding.
  EXPECT_NEAR(blended & 0xFF, 0x7F, 2) << std::hex << blended;

  // With a transparent pixel it is blended at any size.
  auto transparent = bitmapOf(halfBlack(true));
  PixelSurface blendedStretch(8, 8, white);
  ASSERT_TRUE(transparent->drawStretched(blendedStretch.DC(), {0, 0, 8, 8}));
  EXPECT_NEAR(rgbOf(blendedStretch.At(5, 5)) & 0xFF, 0x7F, 2);
  // Doubling maps destination (0, 0) to source (0, 0), the fully transparent pixel, so the white
  // background shows through.
  EXPECT_EQ(rgbOf(blendedStretch.At(0, 0)), 0xFFFFFFu) << "the transparent pixel leaves white";
}

TEST(Bitmap, DecodesImageFilesWithGdiplus) {
  ScratchFolder folder;
  // pixels[1] is (1, 0) and pixels[5] is (2, 1), the bottom-right pixel, so a swap of rows or
  // columns would change the decoded result.
  PixelImage picture = SolidImage(3, 2, 0xFF102030);
  picture.pixels[1] = 0xFF405060;
  picture.pixels[5] = 0xFFA0B0C0;
  testing_support::WriteBmp(folder.Path() / "picture.bmp", picture);

  auto bitmap = NewBitmapFromFileForDPI(folder.File("picture.bmp"), 144);
  ASSERT_TRUE(bitmap) << bitmap.error().Message();
  EXPECT_EQ((*bitmap)->sizePixels(), (Size{3, 2}));
  EXPECT_EQ((*bitmap)->dpi(), 144);
  // At 144 dpi, 3 and 2 pixels become 3 * 96 / 144 = 2 and 2 * 96 / 144 = 1.33, which gives 1.
  EXPECT_EQ((*bitmap)->Size(), (Size{2, 1}));
  PixelImage decoded = readPixels(**bitmap);
  // The BMP holds no alpha, yet the decoded pixels equal the opaque originals, so decoding brings
  // back alpha 0xFF.
  EXPECT_EQ(decoded.pixels, picture.pixels);

  PixelImage withHole = SolidImage(2, 2, blue);
  // pixels[3] is the bottom-right pixel, made fully transparent, to check that PNG alpha survives
  // decoding.
  withHole.pixels[3] = 0;
  testing_support::WritePng(folder.Path() / "hole.png", withHole);
  auto png = NewBitmapFromFileForDPI(folder.File("hole.png"), 96);
  ASSERT_TRUE(png) << png.error().Message();
  EXPECT_EQ(readPixels(**png).pixels, withHole.pixels);
  EXPECT_TRUE(*(*png)->hasTransparency());

  std::string missing = folder.File("missing.png");
  auto none = NewBitmapFromFileForDPI(missing, 96);
  ASSERT_FALSE(none);
  // The message must start with the failing call and status, then contain the file path as given.
  EXPECT_EQ(none.error().Message().rfind("GdipCreateBitmapFromFile failed with status '", 0), 0u);
  EXPECT_NE(none.error().Message().find("' for file '" + missing + "'"), std::string::npos) << none.error().Message();
}

TEST(Bitmap, ImagesDrawnIntoBitmapsAtTheirSize) {
  auto source = bitmapOf(SolidImage(4, 4, red));
  auto big = NewBitmapFromImageWithSize(*source, {8, 8});
  ASSERT_TRUE(big) << big.error().Message();
  // A 4-pixel source drawn at 8 pixels gets 96 * 8 / 4 = 192 dpi, which keeps its 96-dpi size at 4
  // x 4.
  EXPECT_EQ((*big)->dpi(), 192);
  EXPECT_EQ((*big)->Size(), (Size{4, 4}));
  PixelImage pixels = readPixels(**big);
  EXPECT_EQ(pixels.At(0, 0), red);
  EXPECT_EQ(pixels.At(7, 7), red);

  auto none = NewCanvasFromImage(*source);
  ASSERT_TRUE(none);
  // A null image passed to the canvas comes back as an error rather than being drawn.
  auto nothing = none->DrawImageStretchedPixels(nullptr, {0, 0, 1, 1});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().Message(), "image cannot be nil");
}

TEST(Icon, FromTheProgramsResources) {
  auto icon = NewIconFromResourceId(2);
  ASSERT_TRUE(icon) << icon.error().Message();
  EXPECT_EQ((*icon)->Size(), defaultIconSize());
  EXPECT_EQ(defaultIconSize(), (Size{16, 16}));
  auto at96 = (*icon)->handleForDPIWithError(96);
  ASSERT_TRUE(at96);
  EXPECT_NE(*at96, nullptr);
  // Asking again for 96 dpi returns the same handle, not a new one.
  EXPECT_EQ(*(*icon)->handleForDPIWithError(96), *at96) << "made once, at construction";
  auto at144 = (*icon)->handleForDPIWithError(144);
  ASSERT_TRUE(at144);
  // A different dpi gets a handle of its own.
  EXPECT_NE(*at144, *at96);
  EXPECT_TRUE(looksLikeTheAppIcon(**icon)) << std::hex << colourAt(**icon, 3, 8);

  // This loads the same icon by resource name, at an explicit 32 x 32 size.
  auto named = NewIconFromResourceWithSize("APPICON", {32, 32});
  ASSERT_TRUE(named) << named.error().Message();
  EXPECT_EQ((*named)->Size(), (Size{32, 32}));

  auto missing = NewIconFromResourceId(999);
  ASSERT_FALSE(missing);
  // Resource id 999 does not exist, so the error names the loading call.
  EXPECT_EQ(missing.error().Message().rfind("LoadIconWithScaleDown: Error ", 0), 0u) << missing.error().Message();
}

// Where the system lacks LoadIconWithScaleDown (the export, or its whole
// library), loading is an error that names what is missing and carries the
// HRESULT, not a success with no icon.
TEST(Icon, AMissingLoadIconWithScaleDownIsAnErrorThatNamesIt) {
  // A library object for a file name that does not exist.
  sysbind::Library nowhere{L"tessel_no_such_library.dll"};
  struct Case {
    const char* what;
    sysbind::Library& library;
    const char* message;
  } cases[] = {
      {"missing export", sysbind::comctl32, "TesselNoSuchExport is missing from comctl32.dll: Error -2147024769"},
      {"missing library", nowhere, "TesselNoSuchExport is missing from tessel_no_such_library.dll: Error -2147024769"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The export is looked up under a name the library does not have, with the fallback pointer
    // given, so the fallback is what gets called.
    sysbind::LoadIconWithScaleDownExport missing{c.library, "TesselNoSuchExport",
                                                 &sysbind::LoadIconWithScaleDownFallback};
    auto loaded = loadIconWithScaleDown(missing, GetModuleHandleW(nullptr), MAKEINTRESOURCEW(2), {16, 16});
    // On an unexpected success, the handle it returned is streamed.
    ASSERT_FALSE(loaded) << "reported as loaded: " << *loaded;
    // Both cases expect the same error number, and only the library name in the message differs.
    EXPECT_EQ(loaded.error().Message(), c.message);
  }
}

TEST(Icon, FromFilesAndExtractedByIndex) {
  ScratchFolder folder;
  testing_support::WriteIco(folder.Path() / "red.ico", SolidImage(16, 16, red));

  // The red icon file is read back, and its middle must draw red.
  auto file = NewIconFromFileWithSize(folder.File("red.ico"), {0, 0});
  ASSERT_TRUE(file) << file.error().Message();
  EXPECT_EQ(middleColourOf(**file), 0xFF0000u);

  auto extracted = NewIconExtractedFromFileWithSize(folder.File("red.ico"), 0, 16);
  ASSERT_TRUE(extracted) << extracted.error().Message();
  EXPECT_EQ((*extracted)->Size(), (Size{16, 16}));
  EXPECT_EQ(middleColourOf(**extracted), 0xFF0000u);

  auto absent = NewIconFromFileWithSize(folder.File("absent.ico"), {0, 0});
  ASSERT_FALSE(absent);
  // The file holds only index 0, so index 5 fails, and the error carries the name
  // SHDefExtractIcon.
  auto noIndex = NewIconExtractedFromFileWithSize(folder.File("red.ico"), 5, 16);
  ASSERT_FALSE(noIndex);
  EXPECT_EQ(noIndex.error().Message(), "SHDefExtractIcon");
}

TEST(Icon, DrawnFromImagesAndFallingBackToAStoredHandle) {
  auto source = bitmapOf(SolidImage(16, 16, blue));
  // The icon is made from a bitmap at 96 dpi, so it holds only that one handle.
  auto icon = newIconFromImageForDPI(*source, 96);
  ASSERT_TRUE(icon) << icon.error().Message();
  EXPECT_EQ((*icon)->Size(), (Size{16, 16}));
  EXPECT_FALSE((*icon)->handleForDPIWithError(192)) << "no source to make another DPI from";
  // Drawn at twice the size, it falls back to the only handle it has.
  PixelSurface surface(32, 32, white);
  ASSERT_TRUE((*icon)->drawStretched(surface.DC(), {0, 0, 32, 32}));
  // (20, 20) lies well inside the 32 x 32 drawing, which uses the 96-dpi handle scaled up.
  EXPECT_EQ(rgbOf(surface.At(20, 20)), 0x0000FFu);
}

// The system's own icons: loaded by identifier although this program has no
// resource with those identifiers, and kept through Dispose.
TEST(Icon, StockIconsComeFromTheSystemAndOutliveDispose) {
  using Constructor = Result<std::shared_ptr<Icon>> (*)();
  // Each constructor is paired with a name used for SCOPED_TRACE and as the key of drawn.
  const std::pair<const char*, Constructor> stock[] = {
      {"application", IconApplication}, {"error", IconError},     {"information", IconInformation},
      {"question", IconQuestion},       {"shield", IconShield},   {"warning", IconWarning},
      {"windows logo", IconWinLogo},
  };
  std::map<std::string, PixelImage> drawn;
  for (auto [name, make] : stock) {
    SCOPED_TRACE(name);
    auto icon = make();
    ASSERT_TRUE(icon) << icon.error().Message();
    EXPECT_TRUE((*icon)->isStock());
    EXPECT_EQ((*icon)->Size(), defaultIconSize());
    auto at144 = (*icon)->handleForDPIWithError(144);
    ASSERT_TRUE(at144) << at144.error().Message();
    // The 16-pixel default size at 144 dpi is 16 * 144 / 96 = 24 pixels wide.
    EXPECT_EQ(iconWidth(*at144), 24);
    HICON at96 = *(*icon)->handleForDPIWithError(96);

    (*icon)->Dispose();
    // After Dispose, a stock icon returns the same handle, and iconWidth shows that it still
    // works.
    EXPECT_EQ(*(*icon)->handleForDPIWithError(96), at96) << "nothing destroyed";
    EXPECT_EQ(iconWidth(at96), 16) << "still a valid icon";
    PixelSurface surface(16, 16, white);
    ASSERT_TRUE((*icon)->drawStretched(surface.DC(), {0, 0, 16, 16}));
    // Every drawn pixel is saved so the stock icons can be compared with each other below.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) drawn[name].pixels.push_back(surface.At(x, y));
  }
  // The a < b test compares each unordered pair of the four message icons once, six comparisons in
  // all.
  for (const char* a : {"error", "information", "question", "warning"})
    for (const char* b : {"error", "information", "question", "warning"})
      if (std::string(a) < b) {
        EXPECT_NE(drawn[a].pixels, drawn[b].pixels) << a << " and " << b << " look the same";
      }

  auto program = NewIconFromResourceId(2);
  ASSERT_TRUE(program);
  EXPECT_FALSE((*program)->isStock());
  HICON own = *(*program)->handleForDPIWithError(96);
  (*program)->Dispose();
  // iconWidth gives -1 when GetIconInfo fails, which is how the destroyed handle shows.
  EXPECT_EQ(iconWidth(own), -1) << "a program icon's handles are destroyed";

  // A string name is rejected, so stock icons must be given as numeric identifiers.
  auto byName = NewStockIcon(L"IDI_ERROR");
  ASSERT_FALSE(byName);
  EXPECT_EQ(byName.error().Message(), "a stock icon is named by its identifier");
  auto unknown = NewStockIcon(MAKEINTRESOURCEW(12345));
  ASSERT_FALSE(unknown);
  // An unknown number fails when loading, with the loader's name as the prefix of the message.
  EXPECT_EQ(unknown.error().Message().rfind("LoadIconWithScaleDown: Error ", 0), 0u) << unknown.error().Message();
}

TEST(IconCache, OneBitmapAndOneIconPerImageAndDPI) {
  IconCache cache;
  auto icon = NewIconFromResourceId(2);
  ASSERT_TRUE(icon);
  std::shared_ptr<Image> image = *icon;

  // The cache keeps one bitmap per image and dpi. The second request at 96 returns the same
  // object, and 192 dpi gives a new one of 16 * 192 / 96 = 32 pixels.
  auto first = cache.Bitmap(image, 96);
  ASSERT_TRUE(first) << first.error().Message();
  EXPECT_EQ(*cache.Bitmap(image, 96), *first);
  EXPECT_EQ((*first)->sizePixels(), (Size{16, 16}));
  auto large = cache.Bitmap(image, 192);
  ASSERT_TRUE(large);
  EXPECT_NE(*large, *first);
  EXPECT_EQ((*large)->sizePixels(), (Size{32, 32}));
  PixelImage pixels = readPixels(**first);
  // pixels.At(8, 8) is the middle of the 16 x 16 cached bitmap.
  EXPECT_EQ(alphaOf(pixels.At(8, 8)), 255) << "the icon's middle is opaque";

  auto same = cache.Icon(image, 144);
  ASSERT_TRUE(same);
  // For an Icon that can make the requested dpi, the cache returns the icon itself instead of a
  // copy.
  EXPECT_EQ(*same, *icon) << "an icon that can make the DPI is its own answer";

  std::shared_ptr<Image> bitmap = bitmapOf(SolidImage(16, 16, red));
  // A bitmap has to be drawn into a new icon, which is cached, so a repeat request returns the
  // same object.
  auto drawn = cache.Icon(bitmap, 96);
  ASSERT_TRUE(drawn) << drawn.error().Message();
  EXPECT_EQ(*cache.Icon(bitmap, 96), *drawn);
  EXPECT_EQ(middleColourOf(**drawn), 0xFF0000u);
}

TEST(IconCache, ClearDisposesOfWhatTheCacheMadeOnly) {
  IconCache cache;
  auto icon = NewIconFromResourceId(2);
  ASSERT_TRUE(icon);
  std::shared_ptr<Image> image = *icon;
  // The caller's handle is kept so the test can show that Clear leaves it alive.
  HICON iconHandle = *(*icon)->handleForDPIWithError(96);
  auto bitmap = cache.Bitmap(image, 96);
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(*cache.Icon(image, 96), *icon) << "its own answer";
  std::shared_ptr<Image> source = bitmapOf(SolidImage(16, 16, red));
  auto drawn = cache.Icon(source, 96);
  ASSERT_TRUE(drawn);
  ASSERT_TRUE((*drawn)->handleForDPIWithError(96));

  // Clear disposes of the bitmap and the drawn icon, which the cache made, but not the caller's
  // icon that it handed back.
  cache.Clear();
  EXPECT_EQ((*bitmap)->handle(), nullptr) << "made by the cache: disposed";
  EXPECT_FALSE((*drawn)->handleForDPIWithError(96)) << "made by the cache: no handle left";
  EXPECT_EQ(*(*icon)->handleForDPIWithError(96), iconHandle) << "the caller's icon keeps its handle";
  EXPECT_EQ(iconWidth(iconHandle), 16);

  auto again = cache.Bitmap(image, 96);
  ASSERT_TRUE(again);
  // After the clear the cache holds nothing, so this request makes a new bitmap.
  EXPECT_NE(*again, *bitmap) << "made anew after the clear";
  EXPECT_NE((*again)->handle(), nullptr);
  cache.Dispose();
  EXPECT_EQ((*again)->handle(), nullptr);
  // Dispose disposes of the entries, yet the cache can still make new ones afterwards.
  EXPECT_TRUE(cache.Bitmap(image, 96)) << "usable after Dispose";
}

TEST(ResourceManager, LooksForFilesThenNamedThenNumberedResources) {
  ScratchFolder folder;
  ResourceManager withoutFile(folder.Path());
  // The folder is empty, so "7" is taken as resource number 7.
  auto numbered = withoutFile.Icon("7");
  ASSERT_TRUE(numbered) << numbered.error().Message();
  EXPECT_TRUE(looksLikeTheAppIcon(**numbered)) << "resource 7 is the application icon";
  // A second lookup by the same name returns the same object.
  EXPECT_EQ(*withoutFile.Icon("7"), *numbered) << "kept by name";

  // The file is named exactly "7". A new manager is made because withoutFile keeps its earlier
  // answer by name.
  testing_support::WriteIco(folder.Path() / "7", SolidImage(16, 16, red));
  ResourceManager withFile(folder.Path());
  auto fromFile = withFile.Icon("7");
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(middleColourOf(**fromFile), 0xFF0000u) << "a file comes first";

  auto named = withoutFile.Image("APPICON");
  ASSERT_TRUE(named) << named.error().Message();
  // dynamic_pointer_cast shows which kind of image the name turned into: an icon for the named
  // resource.
  EXPECT_NE(std::dynamic_pointer_cast<Icon>(*named), nullptr);

  testing_support::WriteBmp(folder.Path() / "picture.bmp", SolidImage(4, 2, red));
  auto bitmap = withoutFile.BitmapForDPI("picture.bmp", 144);
  ASSERT_TRUE(bitmap) << bitmap.error().Message();
  // A bitmap kept by name is returned for 96 dpi even though it was made for 144.
  EXPECT_EQ(*withoutFile.BitmapForDPI("picture.bmp", 96), *bitmap) << "whatever DPI it was made for";
  auto asImage = withoutFile.Image("picture.bmp");
  ASSERT_TRUE(asImage);
  EXPECT_NE(std::dynamic_pointer_cast<Bitmap>(*asImage), nullptr);
}

TEST(ResourceManager, ReportsWhatCouldNotBeFound) {
  ScratchFolder folder;
  ResourceManager resources(folder.Path());
  // File("") is the folder path, perhaps ending in a backslash. That is removed so each expected
  // path has exactly one separator.
  std::string root = folder.File("");
  if (root.back() == '\\') root.pop_back();
  struct Case {
    std::string name;
    std::string shownPath;
  } cases[] = {
      {"nothing.png", root + "\\nothing.png"},
      {"sub\\..\\nothing.png", root + "\\nothing.png"},  // the path is cleaned
      {"70000", root + "\\70000"},                       // too large for a resource number
      {"-7", root + "\\-7"},
  };
  // Each name fails, and the message shows the name as given and the path as cleaned.
  for (const Case& c : cases) {
    auto image = resources.Image(c.name);
    ASSERT_FALSE(image) << c.name;
    EXPECT_EQ(image.error().Message(), "neither image resource '" + c.name + "' nor file '" + c.shownPath +
                                           "' could be found or the image format is not supported");
  }
  auto icon = resources.Icon("nothing.ico");
  ASSERT_FALSE(icon);
  // Icons fail with the same kind of message, which starts with "icon resource".
  EXPECT_EQ(icon.error().Message().rfind("neither icon resource 'nothing.ico' nor file", 0), 0u);
}

TEST(ImageFrom, EveryKindOfValue) {
  // An empty value means no image: a success holding null.
  auto none = ImageFrom(std::monostate{});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, nullptr);
  EXPECT_EQ(*IconFrom(std::monostate{}, 96), nullptr);

  // An integer is looked up as a resource number, giving an icon.
  auto number = ImageFrom(std::int64_t{2});
  ASSERT_TRUE(number) << number.error().Message();
  EXPECT_NE(std::dynamic_pointer_cast<Icon>(*number), nullptr);

  // This names the running test program's own file, at index 0 and size 24.
  struct ThisProgramsIcon : ExtractableIcon {
    std::string FilePath_() const override {
      wchar_t path[MAX_PATH] = {};
      sysbind::GetModuleFileName(nullptr, path, MAX_PATH);
      return sysbind::ToUtf8(path);
    }
    int Index_() const override { return 0; }
    int Size_() const override { return 24; }
  };
  auto extracted = ImageFrom(std::shared_ptr<ExtractableIcon>(new ThisProgramsIcon));
  ASSERT_TRUE(extracted) << extracted.error().Message();
  EXPECT_EQ((*extracted)->Size(), (Size{24, 24}));
  // The same file, index and size again is the same icon, so the shared cache gains nothing.
  auto again = ImageFrom(std::shared_ptr<ExtractableIcon>(new ThisProgramsIcon));
  ASSERT_TRUE(again) << again.error().Message();
  // Two separate ExtractableIcon objects with the same file, index and size give the same Icon, so
  // the cache matches on those values and not on the object.
  EXPECT_EQ(*again, *extracted);
  auto icon = IconFrom(std::shared_ptr<ExtractableIcon>(new ThisProgramsIcon), 96);
  ASSERT_TRUE(icon) << icon.error().Message();
  EXPECT_EQ(*IconFrom(std::shared_ptr<ExtractableIcon>(new ThisProgramsIcon), 96), *icon);

  // A string that matches no file or resource is an error.
  auto notThere = BitmapFrom(std::string("no such image"), 96);
  ASSERT_FALSE(notThere);
}

TEST(ImageList, EachImageIsAddedOnce) {
  auto list = NewImageListForDPI({16, 16}, 0, 96);
  ASSERT_TRUE(list) << list.error().Message();
  EXPECT_EQ((*list)->ImageSize(), (Size{16, 16}));

  auto icon = NewIconFromResourceId(2);
  ASSERT_TRUE(icon);
  auto first = (*list)->AddIcon(*icon);
  ASSERT_TRUE(first) << first.error().Message();
  EXPECT_EQ(*first, 0);
  // The image list remembers what it added, so the same icon gives the same index again.
  EXPECT_EQ(*(*list)->AddIcon(*icon), 0) << "the same icon again: the same index";
  EXPECT_EQ(*(*list)->AddImage(std::shared_ptr<Image>(*icon)), 0) << "as an image it is the same icon";

  auto other = NewIconFromResourceWithSize("APPICON", {});
  // Another icon object counts as a new image, so it takes index 1.
  EXPECT_EQ(*(*list)->AddIcon(*other), 1) << "only one image was added before";

  auto bitmap = bitmapOf(SolidImage(16, 16, red));
  auto masked = (*list)->AddMasked(bitmap);
  ASSERT_TRUE(masked);
  EXPECT_EQ(*masked, 2);
  // The same bitmap again returns index 2 instead of adding a copy.
  EXPECT_EQ(*(*list)->AddMasked(bitmap), 2);
  // A name is turned into a bitmap, which takes the next index, 3.
  EXPECT_EQ(*(*list)->AddImage(std::string("APPICON")), 3) << "a name becomes a bitmap";

  auto noBitmap = (*list)->AddMasked(nullptr);
  ASSERT_FALSE(noBitmap);
  EXPECT_EQ(noBitmap.error().Message(), "bitmap cannot be nil");
  auto noIcon = (*list)->AddIcon(nullptr);
  ASSERT_FALSE(noIcon);
  EXPECT_EQ(noIcon.error().Message(), "icon cannot be nil");
  (*list)->Dispose();
  (*list)->Dispose();
  // After two Dispose calls the list has no handle.
  EXPECT_EQ((*list)->Handle(), nullptr);
}

// Left half white (transparent in a mask), right half black (opaque).
PixelImage leftHalfMasked(int size) {
  // Opaque black everywhere, with the left columns then set to white.
  PixelImage mask = SolidImage(size, size, 0xFF000000);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size / 2; ++x) mask.pixels[static_cast<std::size_t>(y * size + x)] = white;
  return mask;
}

TEST(ImageList, BitmapsWithMasksAreAddedOncePerPairAndDrawn) {
  auto list = NewImageListForDPI({8, 8}, 0, 96);
  ASSERT_TRUE(list);
  ImageList& images = **list;
  // No alpha in the colour, so that the list takes its transparency from the mask.
  auto colour = bitmapOf(SolidImage(8, 8, 0x00FF0000));
  auto mask = bitmapOf(leftHalfMasked(8));

  // The colour and mask pair takes index 0.
  auto masked = images.Add(colour, mask);
  ASSERT_TRUE(masked) << masked.error().Message();
  EXPECT_EQ(*masked, 0);
  EXPECT_EQ(*images.Add(colour, mask), 0) << "the same pair again";
  // The same colour without a mask is a different pair, so it takes index 1.
  EXPECT_EQ(*images.Add(colour, nullptr), 1) << "another pair";
  // AddMasked keeps its own record of what it added, so the same bitmap becomes a third image at
  // index 2.
  EXPECT_EQ(*images.AddMasked(colour), 2) << "colour-masked images are remembered apart";
  EXPECT_EQ(ImageList_GetImageCount(images.Handle()), 3);

  PixelSurface surface(8, 8, white);
  auto canvas = newCanvasFromHDC(surface.DC());
  ASSERT_TRUE(canvas);
  ASSERT_TRUE(images.DrawPixels(*canvas, 0, {0, 0, 8, 8}));
  // (1, 4) is in the white left half of the mask, and (6, 4) is in the black right half.
  EXPECT_EQ(rgbOf(surface.At(1, 4)), 0xFFFFFFu) << "masked out";
  EXPECT_EQ(rgbOf(surface.At(6, 4)), 0xFF0000u);
  ASSERT_TRUE(images.DrawPixels(*canvas, 1, {0, 0, 8, 8}));
  EXPECT_EQ(rgbOf(surface.At(1, 4)), 0xFF0000u) << "without a mask all of it is drawn";

  auto noBitmap = images.Add(nullptr, mask);
  ASSERT_FALSE(noBitmap);
  EXPECT_EQ(noBitmap.error().Message(), "bitmap cannot be nil");
  // Index 7 does not exist in a list of three images.
  auto noImage = images.DrawPixels(*canvas, 7, {0, 0, 8, 8});
  ASSERT_FALSE(noImage);
  EXPECT_EQ(noImage.error().Message(), "ImageList_DrawEx failed");
  // The mask colour returned is 0.
  EXPECT_EQ(images.MaskColor(), Color{0});
  EXPECT_NE(images.Handle(), nullptr);
}

// The program's resources, read from a build of it beside this test (the
// same resource script as downloader.exe).
TEST(ProgramResources, TheProgramCarriesItsIconInEverySize) {
  wchar_t self[MAX_PATH] = {};
  sysbind::GetModuleFileName(nullptr, self, MAX_PATH);
  // The program is looked up next to the running test executable.
  std::filesystem::path program = std::filesystem::path(self).parent_path() / L"downloader_broken_manifest.exe";
  // Loaded as a data file and image resource, so its resources can be read without running any of
  // its code.
  HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << program;
  HRSRC group = sysbind::FindResource(module, MAKEINTRESOURCEW(2), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr) << "icon group 2";
  // The group's bytes are read in place after locking, and nothing is copied.
  const auto* bytes = static_cast<const unsigned char*>(sysbind::LockResource(sysbind::LoadResource(module, group)));
  ASSERT_NE(bytes, nullptr);
  // GRPICONDIR: reserved, type 1, count; then 14-byte entries starting with width and height (0 = 256).
  int count = bytes[4] | bytes[5] << 8;
  std::vector<int> widths;
  // The entries start at byte 6, each 14 bytes long, with the width first. Entry 2 therefore
  // starts at byte 34, and a 0 there means 256.
  for (int i = 0; i < count; ++i) widths.push_back(bytes[6 + 14 * i] == 0 ? 256 : bytes[6 + 14 * i]);
  EXPECT_EQ(widths, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  ::FreeLibrary(module);
}

TEST(Cursor, StockCursorsBelongToTheSystem) {
  auto arrow = NewStockCursor(IDC_ARROW);
  ASSERT_TRUE(arrow) << arrow.error().Message();
  // The handle is kept so it can be compared after Dispose.
  HCURSOR handle = (*arrow)->handle();
  ASSERT_NE(handle, nullptr);
  (*arrow)->Dispose();
  // A stock cursor keeps its handle after Dispose.
  EXPECT_EQ((*arrow)->handle(), handle);
  // A second stock arrow returns the same handle.
  EXPECT_EQ((**NewStockCursor(IDC_ARROW)).handle(), handle) << "the system's one cursor";

  using Constructor = Result<std::shared_ptr<Cursor>> (*)();
  const std::pair<Constructor, LPCWSTR> named[] = {
      {CursorAppStarting, IDC_APPSTARTING}, {CursorArrow, IDC_ARROW},       {CursorCross, IDC_CROSS},
      {CursorHand, IDC_HAND},               {CursorHelp, IDC_HELP},         {CursorIBeam, IDC_IBEAM},
      {CursorNo, IDC_NO},                   {CursorSizeAll, IDC_SIZEALL},   {CursorSizeNESW, IDC_SIZENESW},
      {CursorSizeNS, IDC_SIZENS},           {CursorSizeNWSE, IDC_SIZENWSE}, {CursorSizeWE, IDC_SIZEWE},
      {CursorUpArrow, IDC_UPARROW},         {CursorWait, IDC_WAIT},
  };
  for (auto [make, id] : named) {
    auto cursor = make();
    // The identifier is a numeric resource pointer, so it is streamed as a number.
    ASSERT_TRUE(cursor) << reinterpret_cast<ULONG_PTR>(id);
    // Each named constructor must return the handle LoadCursorW gives for that system cursor.
    EXPECT_EQ((*cursor)->handle(), LoadCursorW(nullptr, id)) << reinterpret_cast<ULONG_PTR>(id);
  }

  // An unknown identifier fails, with a message that starts with LoadCursor.
  auto none = NewStockCursor(MAKEINTRESOURCEW(12345));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Message().rfind("LoadCursor", 0), 0u);
}

}  // namespace
}  // namespace tessel
