// hello: a main window with a label, a line edit, a check box and a push
// button in a vertical box. The button greets with a message box; a tool bar
// and a status bar item are driven by one action list.
#include <cctype>
#include <string>

#include "examples/support/must.h"
#include "tessel/boxlayout.h"
#include "tessel/checkbox.h"
#include "tessel/label.h"
#include "tessel/lineedit.h"
#include "tessel/mainwindow.h"
#include "tessel/msgbox.h"
#include "tessel/pushbutton.h"

using example::must;

int main() {
  // [window]
  tessel::MainWindowCfg cfg;
  cfg.Name = "Hello, Tessel";
  auto window = must(tessel::NewMainWindowWithCfg(cfg));
  must(window->SetLayout(tessel::NewVBoxLayout()));  // one column, top to bottom
  must(window->SetWidth(320));                        // 96-dpi units: 480 pixels at 144 dpi
  must(window->SetHeight(220));

  auto prompt = must(tessel::NewLabel(window.get()));
  must(prompt->SetText("Whom shall we greet?"));
  auto name = must(tessel::NewLineEdit(window.get()));
  must(name->SetText("World"));
  auto shout = must(tessel::NewCheckBox(window.get()));
  must(shout->SetText("Shout"));
  auto greet = must(tessel::NewPushButton(window.get()));
  must(greet->SetText("Greet"));
  // [window]

  // [events]
  auto sayHello = [&] {
    std::string text = "Hello, " + name->Text() + "!";
    if (shout->Checked())
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    tessel::MsgBox(window.get(), "Greeting", text, MB_OK);
  };
  greet->Clicked().Attach(sayHello);
  // [events]

  // [actions]
  // The commands live in one action list: the tool bar shows a button for
  // each, and every command reports itself in the status bar.
  window->SetToolBar(must(tessel::NewToolBarWithOrientationAndButtonStyle(
      window.get(), tessel::Orientation::Horizontal, tessel::ToolBarButtonTextOnly)));
  tessel::ActionList& commands = window->ToolBar()->Actions();
  auto greetCommand = tessel::Action::New();
  must(greetCommand->SetText("Greet"));
  greetCommand->Triggered().Attach(sayHello);
  auto clearCommand = tessel::Action::New();
  must(clearCommand->SetText("Clear"));
  clearCommand->Triggered().Attach([&] { must(name->SetText("")); });
  must(commands.Add(greetCommand));
  must(commands.Add(clearCommand));

  auto status = std::make_shared<tessel::StatusBarItem>();
  must(status->SetText("Ready"));
  must(window->StatusBar()->Items().Add(status));
  for (int i = 0; i < commands.Len(); ++i) {
    tessel::Action* command = commands.At(i).get();
    command->Triggered().Attach([status, command] { must(status->SetText("Last command: " + command->Text())); });
  }
  // [actions]

  // [run]
  must(name->SetFocus());
  window->Show();
  return window->Run();  // 0 once the window is closed
  // [run]
}
