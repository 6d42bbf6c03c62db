// The layout performer: one long-lived thread per form that receives
// snapshot trees from the form, runs a layout pass for each on a pool of
// workers, and returns the results to the form.
//
// Hand-over points. The form talks to the performer over five points, each
// a rendezvous: the sender waits until the receiver has taken its value.
//   performLayout       form -> performer   a root item (PerformLayout)
//   layoutResults       performer -> form   a finished pass, in a sizing loop (TakeLayoutResults)
//   inSizeLoop          form -> performer   entering / leaving the sizing loop (SetInSizeLoop)
//   updateStopwatch     form -> performer   the stopwatch for later passes (UpdateStopwatch)
//   quitLayoutPerformer form -> performer   the end (Quit)
// After the performer has quit, every hand-over fails at once (returns false
// or nothing) instead of waiting.
//
// Passes. A new root cancels the running pass and starts another, so only
// the latest tree's results are ever delivered. Outside a sizing loop the
// results go to synchronizeLayout (the form's window group, which keeps the
// latest per form and wakes the UI thread); inside one they are offered on
// layoutResults for the form, which waits for them inside its
// WM_WINDOWPOSCHANGED handling.
//
// Where passes run. A pass runs on the performer thread itself, with the
// performer's pool as helpers for large containers (tessel/layoutpass.h),
// as far as the performer's share gauge has found them to pay over the
// form's earlier passes: a pass on one worker costs no hand-over between
// threads.
//
// Why neither side can block the other. Every hand-over from the form is
// taken at once under the performer's lock, whatever the performer thread is
// doing, also in the middle of a pass: a root becomes the next pass to run
// and cancels the running one, which stops at its next container boundary;
// the flag and the stopwatch take effect for the results and passes that
// follow; quitting closes every point and cancels the pass. The performer
// thread never waits for the form: it offers results in a sizing loop by
// leaving them in the layoutResults slot rather than by blocking until they
// are taken. So a form handing something over is always served promptly,
// also while results of an older pass sit in the slot (a pass started before
// the loop began and finished inside it): a new root withdraws such results,
// since its own pass supersedes them, and leaving the loop sends unclaimed
// results to synchronizeLayout. The form's only open-ended wait,
// TakeLayoutResults, returns as soon as results are offered, or when none
// can come any more (not in a sizing loop, no pass running or pending, or
// the performer has quit); every pass started inside the loop is therefore
// answered, and a wait can never outlive its pass.
//
// Threads and ownership. The form's thread (the UI thread) calls the public
// operations; the performer thread runs the passes and calls
// synchronizeLayout; the helpers are the performer's own pool. The
// destructor quits, joins the performer thread (which waits for any helper
// still working on its pass) and then the pool, so no task outlives the
// performer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "tessel/layoutitem.h"
#include "tessel/layoutpass.h"
#include "tessel/layoutresult.h"
#include "tessel/stopwatch.h"
#include "tessel/workerpool.h"

namespace tessel {

// What the performer hands to the form's window group outside a sizing loop.
struct formLayoutResult {
  WindowHandle form = 0;
  std::shared_ptr<tessel::stopwatch> stopwatch;  // null when none was set
  std::vector<LayoutResult> results;
};

class LayoutPerformer {
 public:
  // Stores the result as the form's pending one and wakes the UI thread; must not block.
  using SynchronizeLayout = std::function<void(formLayoutResult)>;

  // Starts the performer thread, which computes passes with workers - 1
  // helper threads (0: as many workers as hardware threads).
  LayoutPerformer(WindowHandle form, SynchronizeLayout synchronizeLayout, unsigned workers = 0);
  // Quits if that has not happened, then joins the performer and its helpers.
  ~LayoutPerformer();
  LayoutPerformer(const LayoutPerformer&) = delete;
  LayoutPerformer& operator=(const LayoutPerformer&) = delete;

  // performLayout: hands over a root whose Geometry().ClientSize holds the
  // client size; false once the performer has quit. A null root is a Fault.
  bool PerformLayout(std::shared_ptr<ContainerLayoutItem> root);
  // layoutResults: waits for the results offered in a sizing loop; nothing
  // when none can come (not in a sizing loop, no pass running or pending, or quit).
  std::optional<std::vector<LayoutResult>> TakeLayoutResults();
  // The sizing-loop path: hands over a root and waits for its results.
  std::optional<std::vector<LayoutResult>> PerformLayoutInSizeLoop(std::shared_ptr<ContainerLayoutItem> root);
  // inSizeLoop: false once the performer has quit.
  bool SetInSizeLoop(bool inSizeLoop);
  // updateStopwatch: false once the performer has quit.
  bool UpdateStopwatch(std::shared_ptr<tessel::stopwatch> watch);
  // quitLayoutPerformer: ends the performer; a running pass delivers nothing.
  void Quit();
  // Whether a finished pass's results wait on layoutResults, so that
  // TakeLayoutResults would return them at once (tests use it to know which
  // order of events they are in).
  bool HasOfferedResults();

 private:
  void run();
  void deliver(std::unique_lock<std::mutex>& lock, std::vector<LayoutResult> results);
  void closeLocked();
  bool resultsMayComeLocked() const;

  const WindowHandle form;
  const SynchronizeLayout synchronizeLayout;

  std::mutex mutex;
  std::condition_variable performerWake;  // a root or unclaimed results are waiting, or quit
  std::condition_variable formWake;       // results were offered, or can no longer come

  // The performer's state, all under mutex.
  std::shared_ptr<ContainerLayoutItem> nextRoot;  // taken, its pass not started yet
  std::shared_ptr<LayoutPass> runningPass;        // being computed on the performer thread
  std::optional<std::vector<LayoutResult>> layoutResults;  // offered to the form in a sizing loop
  std::optional<std::vector<LayoutResult>> unclaimedResults;  // offered when the loop ended, to deliver
  bool inSizeLoopFlag = false;
  std::shared_ptr<tessel::stopwatch> currentStopwatch;
  bool closed = false;

  std::unique_ptr<WorkerPool> helpers;  // null with one worker
  ShareGauge shareGauge;                // learns over the form's passes where the helpers pay
  std::thread thread;                   // started last: the loop uses every member
};

// Starts a performer for a form.
std::unique_ptr<LayoutPerformer> startLayoutPerformer(WindowHandle form,
                                                      LayoutPerformer::SynchronizeLayout synchronizeLayout);

}  // namespace tessel
