// The per-window cache of measured text sizes. Every window base owns one
// (its calcTextSizeInfo2TextSize): it lives as long as the window, so repeated
// layout passes measure each text once per width, font and DPI. The key holds
// the window's width, so every resize adds entries: a full cache starts afresh.
// Platform-neutral; the measuring itself is textmeasure.h's.
//
// Owned by its window and used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "tessel/fontinfo.h"
#include "tessel/geometry.h"

namespace tessel {

// What a measurement depends on.
struct TextSizeKey {
  std::int64_t Width = 0;  // pixels: the wrapping width, or the window's width when not wrapping
  FontInfo Font;
  std::string Text;
  int DPI = 0;
  friend bool operator==(const TextSizeKey&, const TextSizeKey&) = default;
};

struct TextSizeKeyHash {
  std::size_t operator()(const TextSizeKey& key) const noexcept {
    std::size_t seed = FontInfoHash{}(key.Font);
    hashCombine(seed, std::hash<std::int64_t>{}(key.Width));
    hashCombine(seed, std::hash<std::string>{}(key.Text));
    hashCombine(seed, std::hash<int>{}(key.DPI));
    return seed;
  }
};

class TextSizeCache {
 public:
  // The size stored under key; otherwise measure() (which gives a Size in
  // pixels), stored under key, failures (zero sizes) included.
  template <typename Measure>
  Size GetOrMeasure(const TextSizeKey& key, Measure&& measure) {
    if (auto found = sizes_.find(key); found != sizes_.end()) return found->second;
    Size size = measure();
    if (sizes_.size() >= Capacity) sizes_.clear();
    sizes_.emplace(key, size);
    return size;
  }

  // The most measurements kept: a window's texts at a handful of widths.
  static constexpr std::size_t Capacity = 1024;

  // The number of stored measurements.
  std::size_t Count() const noexcept { return sizes_.size(); }

 private:
  std::unordered_map<TextSizeKey, Size, TextSizeKeyHash> sizes_;
};

}  // namespace tessel
