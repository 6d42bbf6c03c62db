// Applying a finished layout pass to the windows: one deferred window
// positioning per container, windows whose bounds did not change left
// alone, then a check that the form still has a focused window.
//
// Threads: the user-interface thread that owns the windows.
#pragma once

#include <vector>

#include "tessel/layoutresult.h"
#include "tessel/result.h"
#include "tessel/stopwatch.h"

namespace tessel {

// Moves every child of every result to its new bounds. A failing
// BeginDeferWindowPos, DeferWindowPos or EndDeferWindowPos ends the whole
// application with that function's last error; the results after it are
// dropped. Windows without a toolkit object (gone since the pass) are
// skipped. The stopwatch may be null.
Result<void> applyLayoutResults(const std::vector<LayoutResult>& results, stopwatch* watch);

// applyLayoutResults for a form that is not shown yet, without the focus
// check: the focus of a hidden form is settled when it is shown.
Result<void> placeLayoutResultsOfHiddenForm(const std::vector<LayoutResult>& results, stopwatch* watch);

// Makes window groups apply the pending layouts of their forms with
// applyLayoutResults (a toolkit start-up step).
void installLayoutResultsApplier();

}  // namespace tessel
