// The reference figures for bench/layout_bench.cpp: the same two workloads
// laid out by QtWidgets' box layouts, under the same benchmark names, so that
// scripts/bench-layout-vs-qt.sh can pair the cases and print ratios.
//
// The widgets are shown inside a top-level widget that is never shown: they
// take part in their layouts (a hidden widget would be skipped), but no
// native window is made and no paint or move event is sent, so the time is
// the layout's own computation plus storing each widget's new geometry, as
// our side computes results without applying them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The workloads' shared shape (ours uses the same numbers).
constexpr int margin = 9;
constexpr int spacing = 6;
constexpr int rowHeight = 40;
constexpr int formRows = 100;
constexpr int formRowWidgets = 10;
const QRect formBounds{0, 0, 1200, 4000};

// The two widths a row of n widgets alternates between.
QRect rowBounds(int n, bool wide) { return {0, 0, n * (wide ? 170 : 150), rowHeight}; }

// Fills a box layout with n widgets: labels (ideal size from their text) and
// line edits (growable) alternating, each shown so that the layout places it.
void addLabelEditWidgets(QBoxLayout& layout, int n) {
  layout.setContentsMargins(margin, margin, margin, margin);
  layout.setSpacing(spacing);
  for (int i = 0; i < n; ++i) {
    QWidget* widget = i % 2 == 0 ? static_cast<QWidget*>(new QLabel(QStringLiteral("Label %1").arg(i)))
                                 : static_cast<QWidget*>(new QLineEdit);
    layout.addWidget(widget);
    widget->show();  // not hidden; no native window while the top level stays hidden
  }
}

// Ends the run when a layout placed nothing: the figures would be of empty layouts.
void requirePlaced(const QWidget& lastWidget, const char* what) {
  if (lastWidget.x() > 0 && lastWidget.width() > 0) return;
  std::fprintf(stderr, "qt_layout_bench: %s placed nothing (last widget at %d, %d wide)\n", what, lastWidget.x(),
               lastWidget.width());
  std::exit(1);
}

// One row of n label and line-edit widgets in a QHBoxLayout.
struct QtRow {
  QWidget top;
  QHBoxLayout* layout;

  explicit QtRow(int n) : layout(new QHBoxLayout(&top)) { addLabelEditWidgets(*layout, n); }
  QWidget& lastWidget() const { return *layout->itemAt(layout->count() - 1)->widget(); }
};

// 100 rows of 10 label and line-edit widgets under a column: 1,000 widgets, 101 layouts.
struct QtForm {
  QWidget top;
  QVBoxLayout* column;
  std::vector<QWidget*> rows;

  QtForm() : column(new QVBoxLayout(&top)) {
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    for (int r = 0; r < formRows; ++r) {
      auto* row = new QWidget;
      addLabelEditWidgets(*new QHBoxLayout(row), formRowWidgets);
      column->addWidget(row);
      row->show();
      rows.push_back(row);
    }
  }
  // Drops every cached hint: each row's layout, the column's item of each row, the column.
  void invalidate() {
    for (QWidget* row : rows) {
      row->layout()->invalidate();
      row->updateGeometry();
    }
    column->invalidate();
  }
  // Qt would lay the rows out later from posted events; here they are laid out at once.
  void setGeometry(const QRect& bounds) {
    column->setGeometry(bounds);
    for (QWidget* row : rows) row->layout()->setGeometry(row->rect());
  }
  QWidget& lastWidget() const {
    QLayout* last = rows.back()->layout();
    return *last->itemAt(last->count() - 1)->widget();
  }
};

void BM_labelEditRow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QtRow row(n);
  row.layout->setGeometry(rowBounds(n, true));
  requirePlaced(row.lastWidget(), "the row");
  bool wide = false;
  for (auto _ : state) {
    row.layout->setGeometry(rowBounds(n, wide));
    wide = !wide;
  }
  state.counters["per_item"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_labelEditRow)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Every iteration lays out the whole form from invalidated layouts; the
// invalidation is outside the timing, as building our tree is.
void BM_labelEditForm_cold(benchmark::State& state) {
  QtForm form;
  form.setGeometry(formBounds);
  requirePlaced(form.lastWidget(), "the form");
  for (auto _ : state) {
    state.PauseTiming();
    form.invalidate();
    QCoreApplication::removePostedEvents(nullptr, QEvent::LayoutRequest);
    state.ResumeTiming();
    form.setGeometry(formBounds);
  }
}
BENCHMARK(BM_labelEditForm_cold)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with every layout's hints still cached, alternating between two widths.
void BM_labelEditForm_warm(benchmark::State& state) {
  QtForm form;
  bool wide = false;
  for (auto _ : state) {
    form.setGeometry(wide ? formBounds.adjusted(0, 0, 100, 0) : formBounds);
    wide = !wide;
  }
}
BENCHMARK(BM_labelEditForm_warm)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Freed memory stays in the process unless TESSEL_BENCH_DEFAULT_MALLOC is
// set, exactly as in bench/layout_bench.cpp: Qt copies its per-item array on
// every setGeometry, and above glibc's thresholds that would measure page
// faults instead of the layout.
int main(int argc, char** argv) {
  if (!std::getenv("TESSEL_BENCH_DEFAULT_MALLOC")) {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
