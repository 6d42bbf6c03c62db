/*
 * Reads and writes the saved state texts. Splitter text passes through splitAtBlanks and partOf
 * into SplitterStatePart values, which sizeIn turns into pixels for the space at hand. Placement
 * text passes through splitAtBlanks and a 32-bit read into a SavedPlacement, which
 * restoredPlacement adapts to the current DPI and work area. Each reader checks every part before
 * returning anything, and its errors quote the text or part that failed.
 */
#include "tessel/windowstate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "tessel/error.h"
#include "tessel/fixednotation.h"

namespace tessel {

namespace {

// The parts between single blanks; two blanks make an empty part.
std::vector<std::string_view> splitAtBlanks(std::string_view text) {
  std::vector<std::string_view> parts;
  // An empty text gives one empty part, and a trailing blank gives a trailing empty part: "1 "
  // gives "1" and "".
  for (std::size_t start = 0;;) {
    const std::size_t blank = text.find(' ', start);
    parts.push_back(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos) return parts;
    start = blank + 1;
  }
}

// One part: a whole number of pixels, or a share of the space.
Result<SplitterStatePart> partOf(std::string_view part) {
  const char* end = part.data() + part.size();
  auto invalid = [&] { return newError("invalid size \"" + std::string(part) + "\""); };
  std::int64_t pixels = 0;
  // Only a part that from_chars consumes whole counts as pixels. An overflowing part is consumed
  // whole too, so "99999999999999999999" becomes the largest int64, while "-3" or an overflowing
  // negative is invalid. "0.4" stops at the dot and falls through to the share reading.
  if (auto [stop, failure] = std::from_chars(part.data(), end, pixels); stop == end && !part.empty()) {
    if (failure == std::errc::result_out_of_range && part.front() != '-')
      return SplitterStatePart{std::numeric_limits<std::int64_t>::max(), std::nullopt};
    if (failure == std::errc() && pixels >= 0) return SplitterStatePart{pixels, std::nullopt};
    return invalid();
  }
  // A share too large for a double is infinity, and like any above 1 the whole space.
  if (std::optional<double> share = readFixedNotation(part)) return SplitterStatePart{0, std::clamp(*share, 0.0, 1.0)};
  return invalid();
}

// The numbers in decimal, separated by single blanks.
template <typename It>
std::string joinedNumbers(It first, It last) {
  std::string text;
  for (It it = first; it != last; ++it) {
    if (it != first) text += ' ';
    text += std::to_string(*it);
  }
  return text;
}

// Fields of the placement numbers, and the system's values for them.
constexpr std::size_t flagsField = 0, showCommandField = 1, normalLeftField = 6, normalTopField = 7,
                      normalRightField = 8, normalBottomField = 9;
constexpr std::int64_t restoreToMaximizedFlag = 2;  // WPF_RESTORETOMAXIMIZED
constexpr std::int64_t showHide = 0, showNormal = 1, showMinimized = 2, showMaximized = 3, showMinimize = 6,
                       showMinNoActive = 7, showForceMinimize = 11;  // SW_…
constexpr int maxSavedDpi = 9600;

}  // namespace

std::string splitterStateText(const std::vector<std::int64_t>& sizes) { return joinedNumbers(sizes.begin(), sizes.end()); }

std::int64_t SplitterStatePart::sizeIn(std::int64_t space) const {
  // A share is truncated: with space 1000, a share of 0.4 gives 400 and 0.3337 gives 333.
  if (share) return space > 0 ? static_cast<std::int64_t>(static_cast<double>(space) * *share) : 0;
  // Pixels never exceed the space: 5000 in space 800 gives 800. With no space, they are capped at
  // the largest window extent.
  return std::min(pixels, space > 0 ? space : largestWindowExtentPixels);
}

Result<std::optional<std::vector<SplitterStatePart>>> parseSplitterStateParts(std::string_view text,
                                                                              std::size_t widgets) {
  const std::vector<std::string_view> parts = splitAtBlanks(text);
  // A count mismatch gives an empty optional, not an error, so it is told apart from a bad part.
  if (parts.size() != widgets) return std::optional<std::vector<SplitterStatePart>>();
  // Every part is read before any is used: a bad part restores nothing.
  std::vector<SplitterStatePart> read;
  for (std::string_view part : parts) {
    Result<SplitterStatePart> one = partOf(part);
    if (!one) return one.error();
    read.push_back(*one);
  }
  return std::optional<std::vector<SplitterStatePart>>(std::move(read));
}

Result<std::optional<std::vector<std::int64_t>>> parseSplitterState(std::string_view text, std::size_t widgets,
                                                                    std::int64_t space) {
  Result<std::optional<std::vector<SplitterStatePart>>> parts = parseSplitterStateParts(text, widgets);
  if (!parts) return parts.error();
  // The empty optional from a count mismatch is passed on as no sizes.
  if (!*parts) return std::optional<std::vector<std::int64_t>>();
  std::vector<std::int64_t> sizes;
  for (const SplitterStatePart& part : **parts) sizes.push_back(part.sizeIn(space));
  return std::optional<std::vector<std::int64_t>>(std::move(sizes));
}

std::string placementStateText(const SavedPlacement& placement) {
  // The DPI is always written as an eleventh part.
  return joinedNumbers(placement.numbers.begin(), placement.numbers.end()) + ' ' + std::to_string(placement.dpi);
}

Result<SavedPlacement> parsePlacementState(std::string_view text) {
  const std::vector<std::string_view> parts = splitAtBlanks(text);
  SavedPlacement placement;
  auto invalid = [&] { return newError("invalid placement \"" + std::string(text) + "\""); };
  // Ten parts are an older text without a DPI; eleven carry one.
  if (parts.size() != placement.numbers.size() && parts.size() != placement.numbers.size() + 1) return invalid();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::int32_t number = 0;  // the fields of the system's placement record are 32 bits wide
    const char* end = parts[i].data() + parts[i].size();
    const auto [stop, failure] = std::from_chars(parts[i].data(), end, number);
    // A part beyond 32 bits makes from_chars report out of range, which is invalid like trailing
    // text or an empty part.
    if (failure != std::errc() || stop != end || parts[i].empty()) return invalid();
    // The first ten parts fill numbers and are widened to 64 bits. Only the eleventh is
    // range-checked as a DPI.
    if (i < placement.numbers.size())
      placement.numbers[i] = number;
    else if (number < 1 || number > maxSavedDpi)
      return invalid();
    else
      placement.dpi = number;
  }
  return placement;
}

PlacementNumbers restoredPlacement(const SavedPlacement& saved, int dpi, Rectangle workArea) {
  PlacementNumbers n = saved.numbers;

  // Show: a window closed minimised opens as it was before it was minimised.
  switch (n[showCommandField]) {
    case showHide:
    case showMinimized:
    case showMinimize:
    case showMinNoActive:
    case showForceMinimize:
      // Flags 2 with show 2 gives 3 (maximized); flags 0 with show 2 gives 1 (normal).
      n[showCommandField] = (n[flagsField] & restoreToMaximizedFlag) ? showMaximized : showNormal;
      break;
    default:
      break;
  }

  // Size: the rectangle was measured at the saved DPI.
  std::int64_t width = n[normalRightField] - n[normalLeftField];
  std::int64_t height = n[normalBottomField] - n[normalTopField];
  // A DPI of 0 on either side, as in a ten-part text, skips scaling. Width 800 saved at 96 and
  // restored at 144 scales by 1.5 to 1200.
  if (saved.dpi > 0 && dpi > 0 && saved.dpi != dpi) {
    const double scale = static_cast<double>(dpi) / static_cast<double>(saved.dpi);
    width = std::llround(static_cast<double>(width) * scale);
    height = std::llround(static_cast<double>(height) * scale);
  }

  // Place: no larger than the work area, and on it.
  width = std::clamp<std::int64_t>(width, 0, std::max<std::int64_t>(workArea.Width, 0));
  height = std::clamp<std::int64_t>(height, 0, std::max<std::int64_t>(workArea.Height, 0));
  // Left 1500 and width 800 on a work area from 0 to 1920 gives a high bound of 1120, so the
  // window moves left to 1120.
  const std::int64_t left = std::clamp(n[normalLeftField], workArea.X, workArea.X + workArea.Width - width);
  const std::int64_t top = std::clamp(n[normalTopField], workArea.Y, workArea.Y + workArea.Height - height);
  n[normalLeftField] = left;
  n[normalTopField] = top;
  // Right and bottom are rebuilt from the moved corner and the clamped size.
  n[normalRightField] = left + width;
  n[normalBottomField] = top + height;
  return n;
}

}  // namespace tessel
