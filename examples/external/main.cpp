// Built against the installed package: shows a window with a label, lets a
// worker thread check through Synchronize that the layout placed the label,
// then closes the window. Exit status 0 when the check passed.
#include <atomic>
#include <chrono>
#include <thread>

#include "tessel/boxlayout.h"
#include "tessel/label.h"
#include "tessel/mainwindow.h"

int main() {
  tessel::MainWindowCfg cfg;
  cfg.Name = "Tessel from outside";
  auto window = tessel::NewMainWindowWithCfg(cfg);
  if (!window || !(*window)->SetLayout(tessel::NewVBoxLayout())) return 1;
  auto label = tessel::NewLabel(window->get());
  const std::string text = "Built against the installed package";
  if (!label || !(*label)->SetText(text)) return 1;

  // [worker]
  // Widgets belong to the user-interface thread: the worker only queues calls.
  std::atomic<bool> placed{false};
  std::thread watcher([&] {
    for (int tries = 0; tries < 100 && !placed; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      (*window)->Synchronize([&] { placed = (*label)->Text() == text && (*label)->BoundsPixels().Width > 0; });
    }
    (*window)->Synchronize([&] { (void)(*window)->Close(); });
  });
  // [worker]
  (*window)->Show();
  const int status = (*window)->Run();
  watcher.join();
  return status == 0 && placed ? 0 : 1;
}
