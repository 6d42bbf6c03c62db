// Image files written at test time: tiny BMP, PNG and ICO files with known
// pixels, and a scratch folder that is removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Pixels row by row from the top, each 0xAARRGGBB.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// One colour everywhere.
PixelImage SolidImage(int width, int height, std::uint32_t argb);

// A 24-bit BMP (alpha is dropped).
void WriteBmp(const std::filesystem::path& path, const PixelImage& image);
// An 8-bit RGBA PNG (stored, uncompressed deflate blocks).
void WritePng(const std::filesystem::path& path, const PixelImage& image);
// An icon file with one 32-bit image.
void WriteIco(const std::filesystem::path& path, const PixelImage& image);

// A new empty folder under the temporary folder, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // path / name as UTF-8.
  std::string File(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
