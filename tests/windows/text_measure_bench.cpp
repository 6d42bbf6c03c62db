// Benchmark (not a test): what text measurement costs on the system and what
// the caches save. Run by scripts/bench-text-measure.sh, which records the
// figures in docs/benchmarks/text-measure.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "drawing_fixtures.h"
#include "tessel/dialogunits.h"
#include "tessel/font.h"
#include "tessel/textmeasure.h"
#include "tessel/textsizecache.h"

namespace {

using Clock = std::chrono::steady_clock;

// A write to a volatile is an observable side effect, so the measured calls cannot be dropped as
// unused.
volatile std::int64_t sink;  // keeps results alive

// The median over `rounds` of the time per call of f, in nanoseconds.
double nanosecondsPerCall(int calls, int rounds, const std::function<void()>& f) {
  std::vector<double> perCall;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
    // The elapsed time divided by calls is the average of one round; the rounds' averages are then
    // ranked.
    perCall.push_back(elapsed.count() / calls);
  }
  std::sort(perCall.begin(), perCall.end());
  // With 5 rounds the sorted index is 5 / 2 = 2, the third value, so one slow outlier on either
  // side has no effect.
  return perCall[perCall.size() / 2];
}

void report(const char* what, double nanoseconds) { std::printf("| %s | %.0f |\n", what, nanoseconds); }

}  // namespace

int main() {
  using namespace tessel;
  testing_support::TestWindow window;
  Font& font = DefaultFont();
  const std::string label = "다운로드 시작";
  const std::string paragraph =
      "Starting downloads every part of the list, one after the other, into a new sub-folder of the save folder.";
  const int rounds = 5;
  calculateTextSize(label, font, 96, 0, window.Handle());  // warm up the font caches

  std::printf("| operation | ns per call (median of %d rounds) |\n|---|---|\n", rounds);
  // The call counts differ by operation so that each round lasts long enough to time: 2000 system
  // measurements, but 200000 cache hits and a million handle lookups.
  report("calculateTextSize, one line, unwrapped (system)", nanosecondsPerCall(2000, rounds, [&] {
           sink = calculateTextSize(label, font, 96, 0, window.Handle()).Width;
         }));
  report("calculateTextSize, paragraph wrapped at 200 px (system)", nanosecondsPerCall(1000, rounds, [&] {
           sink = calculateTextSize(paragraph, font, 96, 200, window.Handle()).Height;
         }));

  TextSizeCache cache;
  report("TextSizeCache hit, key built per call as the window base does", nanosecondsPerCall(200000, rounds, [&] {
           // The key is built inside the lambda, copying the paragraph each time, so its cost is
           // part of the figure; only the very first call misses and measures.
           TextSizeKey key{200, font.Info(), paragraph, 96};
           sink = cache.GetOrMeasure(key, [&] { return calculateTextSize(paragraph, font, 96, 200, window.Handle()); })
                      .Height;
         }));

  // Timed once by hand, since repeating it would time the cache instead; 120 dpi was not used by
  // the earlier calls, which all ran at 96.
  auto first = Clock::now();
  Size units = dialogBaseUnitsForFont(font, 120, window.Handle());
  std::chrono::duration<double, std::nano> firstTime = Clock::now() - first;
  report("dialogBaseUnitsForFont, first call for a font and DPI (system)", firstTime.count());
  report("dialogBaseUnitsForFont, cached", nanosecondsPerCall(200000, rounds, [&] {
           sink = dialogBaseUnitsForFont(font, 120, window.Handle()).Width;
         }));
  report("Font::handleForDPI, handle made before", nanosecondsPerCall(1000000, rounds, [&] {
           // The handle is cast to an integer only to store it in sink.
           sink = reinterpret_cast<std::intptr_t>(font.handleForDPI(96));
         }));
  // The casts make the values match %lld on every platform.
  std::printf("\n(dialog base units of the default font at 120 dpi: %lld x %lld)\n",
              static_cast<long long>(units.Width), static_cast<long long>(units.Height));
  return 0;
}
