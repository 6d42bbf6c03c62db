#include "tessel/windowstate.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "tessel/error.h"

namespace tessel {

namespace {

// The parts between single blanks; two blanks make an empty part.
std::vector<std::string_view> splitAtBlanks(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t blank = text.find(' ', start);
    parts.push_back(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos) return parts;
    start = blank + 1;
  }
}

// One part: a whole number of pixels, or a fraction of the space.
Result<std::int64_t> sizeOfPart(std::string_view part, std::int64_t space) {
  std::int64_t size = 0;
  const char* end = part.data() + part.size();
  if (auto [stop, failure] = std::from_chars(part.data(), end, size); failure == std::errc() && stop == end)
    return size >= 0 ? Result<std::int64_t>(size) : Result<std::int64_t>(newError("invalid size \"" + std::string(part) + "\""));
  double fraction = 0;
  if (auto [stop, failure] = std::from_chars(part.data(), end, fraction, std::chars_format::fixed);
      failure == std::errc() && stop == end && !part.empty() && fraction >= 0 && std::isfinite(fraction))
    return static_cast<std::int64_t>(static_cast<double>(space) * fraction);
  return newError("invalid size \"" + std::string(part) + "\"");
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

}  // namespace

std::string splitterStateText(const std::vector<std::int64_t>& sizes) { return joinedNumbers(sizes.begin(), sizes.end()); }

Result<std::optional<std::vector<std::int64_t>>> parseSplitterState(std::string_view text, std::size_t widgets,
                                                                    std::int64_t space) {
  const std::vector<std::string_view> parts = splitAtBlanks(text);
  if (parts.size() != widgets) return std::optional<std::vector<std::int64_t>>();
  // Every part is read before any is used: a bad part restores nothing.
  std::vector<std::int64_t> sizes;
  for (std::string_view part : parts) {
    Result<std::int64_t> size = sizeOfPart(part, space);
    if (!size) return size.error();
    sizes.push_back(*size);
  }
  return std::optional<std::vector<std::int64_t>>(std::move(sizes));
}

std::string placementStateText(const PlacementNumbers& numbers) {
  return joinedNumbers(numbers.begin(), numbers.end());
}

Result<PlacementNumbers> parsePlacementState(std::string_view text) {
  const std::vector<std::string_view> parts = splitAtBlanks(text);
  PlacementNumbers numbers{};
  if (parts.size() != numbers.size()) return newError("invalid placement \"" + std::string(text) + "\"");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::int32_t number = 0;  // the fields of the system's placement record are 32 bits wide
    const char* end = parts[i].data() + parts[i].size();
    const auto [stop, failure] = std::from_chars(parts[i].data(), end, number);
    if (failure != std::errc() || stop != end || parts[i].empty())
      return newError("invalid placement \"" + std::string(text) + "\"");
    numbers[i] = number;
  }
  return numbers;
}

}  // namespace tessel
