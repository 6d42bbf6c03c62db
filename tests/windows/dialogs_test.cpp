// The message box and the folder dialog, answered from a second thread of
// the test process (pointer-carrying dialog messages work only in-process).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>

#include "process_fixture.h"
#include "sysbind/text.h"
#include "tessel/folderdialog.h"
#include "tessel/msgbox.h"
#include "window_fixtures.h"

namespace {

using namespace testing_support;

// Finds the dialog of this process with the caption (any caption for null:
// the folder browser's is in the user's language), or null after 20 s.
HWND waitForDialog(const std::wstring* caption) {
  return WaitForWindow(GetCurrentProcessId(), L"#32770", caption, 20000);
}

TEST(MessageBox, ZeroCharactersShowAndTheAnswerComesBack) {
  std::vector<std::wstring> texts;
  std::thread answerer([&] {
    const std::wstring caption = Wide("제목\u2400끝");
    HWND box = waitForDialog(&caption);
    if (!box) return;
    texts = ChildTexts(box, L"Static");
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  });
  const int answer = tessel::MsgBox(nullptr, std::string("제목\0끝", 10), std::string("a\0b", 3), MB_OKCANCEL);
  answerer.join();
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_NE(std::find(texts.begin(), texts.end(), Wide("a\u2400b")), texts.end()) << "the text after the zero is kept";
}

// ---- The folder dialog ----

std::wstring wideTemp() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, buffer);
  std::wstring path(buffer, n);
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// Shows the folder dialog and cancels it from a second thread.
tessel::Result<bool> showAndCancel(tessel::FileDialog& dialog) {
  std::thread answerer([] {
    if (HWND box = waitForDialog(nullptr)) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  });
  tessel::Result<bool> accepted = dialog.ShowBrowseFolder(nullptr);
  answerer.join();
  return accepted;
}

TEST(FolderDialog, CancellingKeepsTheOldPath) {
  tessel::FileDialog dialog;
  dialog.Title = "경로 선택";
  dialog.FolderPath = "D:\\before";
  tessel::Result<bool> accepted = showAndCancel(dialog);
  ASSERT_TRUE(accepted) << accepted.error().Message();
  EXPECT_FALSE(*accepted);
  EXPECT_EQ(dialog.FolderPath, "D:\\before");
}

TEST(FolderDialog, OnAThreadWithWindowsOleStaysWithTheWindowGroupAfterTheDialog) {
  auto window = makeTopWindow(false);
  auto group = tessel::windowGroupManager().Group(GetCurrentThreadId());
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->OleInitialized());
  tessel::FileDialog dialog;
  dialog.Title = "경로 선택";
  tessel::Result<bool> accepted = showAndCancel(dialog);
  ASSERT_TRUE(accepted) << accepted.error().Message();
  EXPECT_TRUE(group->OleInitialized());
  // The dialog's own session ended; the group's goes on until its last window.
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  OleUninitialize();
}

// The text of the folder tree's selected item (in-process: the item record is a pointer).
std::wstring selectedTreeText(HWND dialog) {
  HWND tree = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM found) -> BOOL {
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        if (lstrcmpW(className, WC_TREEVIEWW) != 0) return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tree));
  if (!tree) return {};
  wchar_t text[MAX_PATH] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  if (!item.hItem || !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return {};
  return text;
}

TEST(FolderDialog, AChosenFolderComesBackWithItsPath) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(wideTemp()) / fs::path(u8"선택할 폴더");
  fs::create_directories(folder);
  tessel::FileDialog dialog;
  dialog.Title = "경로 선택";
  std::thread answerer([&] {
    HWND box = waitForDialog(nullptr);
    if (!box) return;
    // The tree fills itself after the dialog shows: select until it shows the folder selected.
    for (int tries = 0; tries < 100 && selectedTreeText(box) != folder.filename().wstring(); ++tries) {
      SendMessageW(box, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
      Sleep(100);
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  tessel::Result<bool> accepted = dialog.ShowBrowseFolder(nullptr);
  answerer.join();
  fs::remove(folder);
  ASSERT_TRUE(accepted) << accepted.error().Message();
  EXPECT_TRUE(*accepted);
  EXPECT_EQ(dialog.FolderPath, sysbind::ToUtf8(folder.wstring()));
}

// A window that records the BFFM_ENABLEOK answers the callback sends it.
std::vector<LPARAM> enableOkAnswers;
LRESULT CALLBACK recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == BFFM_ENABLEOK) enableOkAnswers.push_back(lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(FolderDialog, OnlyFoldersWithAPathCanBeConfirmed) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = recordingProc;
  cls.lpszClassName = L"FolderDialogTestRecorder";
  RegisterClassW(&cls);
  HWND recorder = CreateWindowW(cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(recorder);

  struct Case {
    std::wstring name;
    LPARAM expected;
  } cases[] = {
      {wideTemp(), 1},
      {L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 0},  // the computer: a virtual folder
  };
  for (const Case& c : cases) {
    PIDLIST_ABSOLUTE items = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHParseDisplayName(c.name.c_str(), nullptr, &items, 0, nullptr)));
    enableOkAnswers.clear();
    EXPECT_EQ(tessel::browseFolderCallback(recorder, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(items), 0), 0);
    EXPECT_EQ(enableOkAnswers, std::vector<LPARAM>{c.expected});
    EXPECT_EQ(tessel::pathFromPIDL(items).has_value(), c.expected == 1);
    CoTaskMemFree(items);
  }
  enableOkAnswers.clear();
  tessel::browseFolderCallback(recorder, BFFM_INITIALIZED, 0, 0);
  EXPECT_TRUE(enableOkAnswers.empty()) << "other notifications are ignored";
  DestroyWindow(recorder);
}

}  // namespace
