// Round trip of Synchronize: from a worker thread queuing a call to that call
// running on the user-interface thread. Two runs: the user-interface thread
// idle in its message loop, and the same thread busy with a steady stream of
// other messages (a few always waiting, each taking a little work).
//
// Prints the median and the 99th percentile of each run, in microseconds.
//   scripts/bench-synchronize.sh            (builds, runs under Wine)
//   synchronize_bench.exe [calls per run]   (default 5000)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "tessel/windowbase.h"
#include "tessel/windowgroup.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr wchar_t windowClass[] = L"\\o/ Tessel_CustomWidget_Class \\o/";
constexpr UINT streamMessage = WM_APP + 10;  // one message of the stream
constexpr UINT stopMessage = WM_APP + 11;    // ends the loop

// The window the calls are synchronised through; it also handles the stream.
class BenchWindow : public tessel::WindowBase {
 public:
  std::atomic<int>* inFlight = nullptr;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == streamMessage) {
      // A message's handling: about 20 microseconds of work.
      const auto until = Clock::now() + std::chrono::microseconds(20);
      while (Clock::now() < until) {
      }
      inFlight->fetch_sub(1, std::memory_order_relaxed);
      return 0;
    }
    if (msg == stopMessage) {
      stopped = true;
      return 0;
    }
    return WindowBase::WndProc(hwnd, msg, wParam, lParam);
  }
  bool stopped = false;
};

struct Figures {
  double median = 0;
  double p99 = 0;
};

// The median and 99th percentile of round trips, in microseconds.
Figures figuresOf(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) { return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))]; };
  return {at(0.5), at(0.99)};
}

// One run: the worker makes `calls` round trips, one after the other.
Figures run(BenchWindow& window, int calls, bool withStream) {
  std::atomic<int> inFlight{0};
  window.inFlight = &inFlight;
  window.stopped = false;
  std::atomic<bool> done{false};

  // The stream: keeps a few messages waiting for the user-interface thread.
  std::thread stream;
  if (withStream)
    stream = std::thread([&] {
      while (!done.load(std::memory_order_relaxed)) {
        if (inFlight.load(std::memory_order_relaxed) < 8) {
          inFlight.fetch_add(1, std::memory_order_relaxed);
          PostMessageW(window.Handle(), streamMessage, 0, 0);
        } else {
          std::this_thread::yield();
        }
      }
    });

  // The worker: queue, wait for the call to have run, repeat.
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(calls));
  std::thread worker([&] {
    std::mutex mutex;
    std::condition_variable ran;
    for (int i = 0; i < calls; ++i) {
      bool finished = false;
      const Clock::time_point queued = Clock::now();
      window.Synchronize([&, queued] {
        const double micros = std::chrono::duration<double, std::micro>(Clock::now() - queued).count();
        std::lock_guard lock(mutex);
        samples.push_back(micros);
        finished = true;
        ran.notify_one();
      });
      std::unique_lock lock(mutex);
      ran.wait(lock, [&] { return finished; });
    }
    done = true;
    PostMessageW(window.Handle(), stopMessage, 0, 0);
  });

  // The user-interface thread's loop: dispatch, then the group's queue.
  tessel::WindowGroup* group = window.group();
  MSG msg;
  while (!window.stopped && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    group->RunSynchronized();
  }
  worker.join();
  if (stream.joinable()) stream.join();
  // Drain what the stream left behind.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  return figuresOf(std::move(samples));
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
  tessel::Owned<BenchWindow> window(new BenchWindow());
  if (auto made = tessel::InitWindow(window.get(), nullptr, windowClass, WS_POPUP, 0); !made) {
    std::fprintf(stderr, "cannot make the window: %s\n", made.error().Message().c_str());
    return 1;
  }
  (void)run(*window, 200, false);  // warm-up: first calls resolve bindings and fault pages in
  const Figures idle = run(*window, calls, false);
  const Figures busy = run(*window, calls, true);
  std::printf("Synchronize round trip, %d calls per run (microseconds)\n", calls);
  std::printf("  idle user-interface thread:      median %8.1f   p99 %8.1f\n", idle.median, idle.p99);
  std::printf("  with a stream of other messages: median %8.1f   p99 %8.1f\n", busy.median, busy.p99);
  const bool met = idle.median < 1000 && idle.p99 < 5000 && busy.median < 1000 && busy.p99 < 5000;
  std::printf("  goal (median < 1000, p99 < 5000): %s\n", met ? "met" : "NOT met");
  return 0;
}
