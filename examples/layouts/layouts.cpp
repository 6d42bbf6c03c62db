// layouts: boxes inside boxes. A row with a greedy line edit, a row whose
// buttons share the spare width 1 : 2 by stretch factors, and a splitter whose
// handle the user drags. Every size is given in 96-dpi units, so the window
// looks the same at 96 and at 144 dpi, only sharper.
#include "examples/support/must.h"
#include "tessel/boxlayout.h"
#include "tessel/brush.h"
#include "tessel/composite.h"
#include "tessel/label.h"
#include "tessel/lineedit.h"
#include "tessel/mainwindow.h"
#include "tessel/pushbutton.h"
#include "tessel/splitter.h"
#include "tessel/windowhandleof.h"

using example::must;

namespace {

// A composite in parent laid out by layout: one nested box.
tessel::Owned<tessel::Composite> box(tessel::Window* parent, std::unique_ptr<tessel::BoxLayout> layout) {
  auto made = must(tessel::NewComposite(parent));
  must(made->SetLayout(std::move(layout)));  // the composite owns its layout from here on
  return made;
}

// A row of the window's column: a horizontal box without margins of its own,
// since the column's margins already frame it.
tessel::Owned<tessel::Composite> row(tessel::Window* parent, std::unique_ptr<tessel::BoxLayout> layout) {
  must(layout->SetMargins({}));
  return box(parent, std::move(layout));
}

// A push button with text in parent.
tessel::Owned<tessel::PushButton> button(tessel::Window* parent, std::string_view text) {
  auto made = must(tessel::NewPushButton(parent));
  must(made->SetText(text));
  return made;
}

// A pane of one colour with a centred caption, which lets it grow across.
struct Pane {
  tessel::Owned<tessel::Composite> area;
  tessel::Owned<tessel::Label> caption;
};
Pane pane(tessel::Window* parent, tessel::Color color, std::string_view text) {
  Pane made{box(parent, tessel::NewVBoxLayout()), nullptr};
  made.area->SetBackground(must(tessel::NewSolidColorBrush(color)));
  made.caption = must(tessel::NewLabel(made.area.get()));
  must(made.caption->SetText(text));
  must(made.caption->SetTextAlignment(tessel::Alignment1D::Align1DCenter));
  return made;
}

}  // namespace

int main() {
  tessel::MainWindowCfg cfg;
  cfg.Name = "Tessel layouts";
  auto window = must(tessel::NewMainWindowWithCfg(cfg));
  must(window->SetLayout(tessel::NewVBoxLayout()));
  must(window->SetWidth(480));
  must(window->SetHeight(100));  // too low: the window grows to what its layout needs

  // [greedy]
  // A row: the line edit is greedy, so all spare width goes to it.
  auto search = row(window.get(), tessel::NewHBoxLayout());
  auto caption = must(tessel::NewLabel(search.get()));
  must(caption->SetText("Find:"));
  auto query = must(tessel::NewLineEdit(search.get()));
  auto go = button(search.get(), "Search");
  // [greedy]

  // [stretch]
  // A row of push buttons (they may grow): the second takes two shares of the spare width.
  auto sharesLayout = tessel::NewHBoxLayout();
  tessel::BoxLayout& sharing = *sharesLayout;
  auto shares = row(window.get(), std::move(sharesLayout));
  auto one = button(shares.get(), "One share");
  auto two = button(shares.get(), "Two shares");
  must(sharing.SetStretchFactor(tessel::handleOf(*two), 2));
  // [stretch]

  // [splitter]
  // Two panes side by side; drag the handle between them to move the boundary.
  auto split = must(tessel::NewHSplitter(window.get()));
  Pane left = pane(split.get(), tessel::ColorFromRGB(0x9C, 0xC3, 0xE6), "Drag the bar");
  Pane right = pane(split.get(), tessel::ColorFromRGB(0xF4, 0xD0, 0x8A), "to move the boundary");
  // [splitter]

  window->Show();
  return window->Run();
}
