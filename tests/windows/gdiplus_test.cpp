// GDI+: status names and the declared flat-API signatures against the system's library.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sysbind/gdi32.h"
#include "sysbind/gdiplus.h"

namespace sysbind {
namespace {

// Each case pairs a raw status number with the text GpStatusName must give. The values just past
// the last named status (22), a negative value and INT32_MIN must all come back as the same
// fallback text, so the lookup has to reject numbers at both ends of the range.
TEST(GpStatusName, NamesTheKnownValuesOnly) {
  struct Case {
    std::int32_t value;
    const char* name;
  } cases[] = {
      {0, "Ok"},
      {1, "GenericError"},
      {13, "UnknownImageFormat"},
      {21, "ProfileNotFound"},
      {22, "Unknown Status Value"},
      {-1, "Unknown Status Value"},
      {INT32_MIN, "Unknown Status Value"},
  };
  // The cast lets out-of-range numbers reach GpStatusName as enum values, and streaming c.value
  // into the failure message shows which case failed.
  for (const Case& c : cases) EXPECT_EQ(GpStatusName(static_cast<GpStatus>(c.value)), c.name) << c.value;
}

// A 2 x 1 pixel, 24-bit bottom-up BMP file in the temporary folder, removed at the end.
class BmpFile {
 public:
  BmpFile() {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    // The process id in the file name keeps test processes that run side by side from writing and
    // deleting the same file.
    path_ = std::wstring(folder) + L"tessel_gdiplus_" + std::to_wstring(::GetCurrentProcessId()) + L".bmp";
    const std::vector<std::uint8_t> bytes = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                                // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,  // info header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 255, 0, 0, 0,  // red, green, row padding
    };
    // The stream is a temporary, so it is closed at the end of this statement and the bytes are on
    // disk before GDI+ opens the file in the test.
    std::ofstream(path_.c_str(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
  }
  // The result of DeleteFileW is not checked, so a file that cannot be removed does not make the
  // test fail.
  ~BmpFile() { ::DeleteFileW(path_.c_str()); }
  BmpFile(const BmpFile&) = delete;
  BmpFile& operator=(const BmpFile&) = delete;
  const wchar_t* Path() const { return path_.c_str(); }

 private:
  std::wstring path_;
};

TEST(GdiplusFlatApi, DecodesAnImageFileIntoAGdiBitmap) {
  ULONG_PTR token = 0;
  GdiplusStartupInput input;
  GdiplusStartupOutput output;
  // GdiplusStartup has to succeed before any Gdip call below. The token it fills in is the one
  // GdiplusShutdown needs at the end.
  ASSERT_EQ(GdiplusStartup(&token, &input, &output), GpStatus::Ok);

  BmpFile file;
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromFile(file.Path(), &bitmap), GpStatus::Ok);
  HBITMAP gdiBitmap = nullptr;
  // The GDI bitmap is a separate object from the GDI+ bitmap. The GetObject check below runs after
  // GdipDisposeImage to show that it outlives the disposal.
  EXPECT_EQ(GdipCreateHBITMAPFromBitmap(bitmap, &gdiBitmap, 0xFF000000), GpStatus::Ok);
  EXPECT_EQ(GdipDisposeImage(bitmap), GpStatus::Ok);

  BITMAP info{};
  // GetObject returns the number of bytes it wrote, so a full sizeof(BITMAP) shows that gdiBitmap
  // is a live bitmap.
  ASSERT_EQ(GetObject(gdiBitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 1);
  DeleteObject(gdiBitmap);

  GpBitmap* missing = nullptr;
  // A path to a file that does not exist must give a status other than Ok, and this call comes
  // before GdiplusShutdown.
  EXPECT_NE(GdipCreateBitmapFromFile(L"C:\\tessel-no-such-image.png", &missing), GpStatus::Ok);
  GdiplusShutdown(token);
}

}  // namespace
}  // namespace sysbind
