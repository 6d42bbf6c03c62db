// The combo box's neutral parts: item texts of every value kind (with the
// formats that must not be used), the list model's events and the size hint.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tessel/comboboxitems.h"
#include "tessel/listmodel.h"

namespace {

using tessel::ListValue;
using tessel::listValueText;

// 2024-03-05 12:00 UTC: the same calendar day in every time zone within eleven hours.
const auto marchFifthNoon = std::chrono::system_clock::time_point(std::chrono::seconds(1709640000));

// Text ignores the format. An integer or float given a format its kind cannot use, such as %s,
// %d%d, %n or a lone percent, falls back to plain decimal text.
TEST(ComboBoxItemText, EveryKindOfValue) {
  struct Case {
    const char* name;
    ListValue value;
    // An empty format means plain text for the value's kind.
    std::string format;
    // Number of decimals for rationals, rounded half away from zero: 2/3 at 3 is 0.667. It does
    // not shorten floats, since 0.125 at 2 stays 0.125.
    int precision;
    std::string expected;
  } cases[] = {
      {"none", {}, "", 2, ""},
      {"Korean text unchanged", std::string("다운로드"), "%d", 2, "다운로드"},
      {"text with a percent sign unchanged", std::string("100%s"), "", 2, "100%s"},
      {"integer plain", std::int64_t{-42}, "", 2, "-42"},
      {"integer padded", std::int64_t{42}, "%05d", 2, "00042"},
      {"integer in hex with text around", std::int64_t{255}, "0x%X!", 2, "0xFF!"},
      {"integer with a literal percent", std::int64_t{7}, "%d%%", 2, "7%"},
      {"largest integer", std::int64_t{9223372036854775807}, "%d", 2, "9223372036854775807"},
      {"integer given a text conversion", std::int64_t{42}, "%s", 2, "42"},
      {"integer given two conversions", std::int64_t{42}, "%d%d", 2, "42"},
      {"integer given %n", std::int64_t{42}, "%n", 2, "42"},
      {"integer given a float conversion", std::int64_t{42}, "%f", 2, "42"},
      {"integer given a lone percent", std::int64_t{42}, "%", 2, "42"},
      {"float with decimals", 2.5, "%.2f", 2, "2.50"},
      {"float plain", 0.125, "", 2, "0.125"},
      {"float given an integer conversion", 2.5, "%d", 2, "2.5"},
      {"rational with two decimals", tessel::Rational(1) , "", 2, "1.00"},
      {"rational rounded half away", *tessel::Rational::FromFraction(2, 3), "", 3, "0.667"},
      {"date with a layout", marchFifthNoon, "%Y-%m-%d", 2, "2024-03-05"},
  };
  // The case name is streamed so a failure names its row.
  for (const Case& c : cases) EXPECT_EQ(listValueText(c.value, c.format, c.precision), c.expected) << c.name;
}

// Only the length and the date part are checked, because the time of day shown depends on the
// local time zone.
TEST(ComboBoxItemText, ADateWithoutLayoutShowsDateAndTime) {
  const std::string text = listValueText(marchFifthNoon, "", 0);
  EXPECT_EQ(text.size(), 19u) << text;
  EXPECT_EQ(text.substr(0, 10), "2024-03-05");
}

// The width becomes 125 from a widest item of 100 and the third argument 17, replacing the base of
// 45. A widest item of 0, or -1 for a failed measurement, keeps the base width. The height is
// always the base height plus one.
TEST(ComboBoxSizeHint, TheWidestItemWidensTheBaseAndTheHeightIsOnePixelMore) {
  const tessel::Size base{45, 20};
  EXPECT_EQ(tessel::comboBoxIdealSize(base, 0, 17), (tessel::Size{45, 21})) << "no items: the base";
  EXPECT_EQ(tessel::comboBoxIdealSize(base, 100, 17), (tessel::Size{125, 21})) << "text, button, frame";
  EXPECT_EQ(tessel::comboBoxIdealSize(base, -1, 17), (tessel::Size{45, 21})) << "a failed measurement";
  // Passing true adds HGreedy to HGrowable.
  EXPECT_EQ(tessel::comboBoxLayoutFlags(true), tessel::HGrowable | tessel::HGreedy);
  EXPECT_EQ(tessel::comboBoxLayoutFlags(false), tessel::HGrowable);
}

// Each mutation raises exactly one event: the reset fires after the new items are in place (count
// 2), insertion ranges are inclusive (1-1), and removal fires while the item still counts (3).
TEST(VectorListModel, EveryChangePublishesItsEvent) {
  tessel::VectorListModel model;
  std::vector<std::string> heard;
  model.ItemsReset().Attach([&] { heard.push_back("reset " + std::to_string(model.ItemCount())); });
  model.ItemsInserted().Attach([&](int from, int to) { heard.push_back("inserted " + std::to_string(from) + "-" + std::to_string(to)); });
  model.ItemsRemoved().Attach([&](int from, int to) {
    // Observers hear of a removal while the item is still there.
    heard.push_back("removing " + std::to_string(from) + "-" + std::to_string(to) + " of " +
                    std::to_string(model.ItemCount()));
  });
  model.ItemChanged().Attach([&](int index) { heard.push_back("changed " + std::to_string(index)); });

  model.SetItems({std::string("a"), std::string("b")});
  model.Insert(1, std::int64_t{5});
  model.Set(0, std::string("z"));
  model.Remove(2);
  // The order of the strings also checks that no event fires twice or out of turn.
  EXPECT_EQ(heard, (std::vector<std::string>{"reset 2", "inserted 1-1", "changed 0", "removing 2-2 of 3"}));
  EXPECT_EQ(model.ItemCount(), 2);
  EXPECT_EQ(model.Value(0), ListValue(std::string("z")));
  EXPECT_EQ(model.Value(1), ListValue(std::int64_t{5}));
}

}  // namespace
