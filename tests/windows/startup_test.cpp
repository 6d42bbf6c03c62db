// Start-up of the real program: an undecodable manifest gives the notice and
// exit status 0, without a window of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include "process_fixture.h"

namespace {

using namespace testing_support;

TEST(Startup, BrokenManifestShowsTheNoticeAndExitsWithZero) {
  ChildProcess program(L"\"" + TestFolder() + L"downloader_broken_manifest.exe\"");
  ASSERT_TRUE(program.Started());

  // Polls for up to 20 s for a visible dialog of the child with the expected caption.
  HWND notice = WaitForWindow(program.Id(), L"#32770", Wide("알림"), 20000);
  ASSERT_NE(notice, nullptr) << "no message box captioned 알림 appeared";
  // The Static children hold the message text and the Button children the buttons.
  std::vector<std::wstring> texts = ChildTexts(notice, L"Static");
  EXPECT_NE(std::find(texts.begin(), texts.end(), Wide("다운로드 정보를 해석할 수 없습니다.")), texts.end())
      << "the notice does not show the manifest error";
  std::vector<std::wstring> buttons = ChildTexts(notice, L"Button");
  EXPECT_EQ(buttons.size(), 1u) << "MB_OK has a single button";

  // A short wait that gives nullopt shows the child is still blocked on the notice.
  EXPECT_FALSE(program.WaitForExit(200)) << "the program must wait for the notice";
  // Posting IDOK acts like pressing OK without waiting for the child's message loop.
  PostMessageW(notice, WM_COMMAND, IDOK, 0);
  auto exitCode = program.WaitForExit(20000);
  ASSERT_TRUE(exitCode) << "the program did not end after OK";
  EXPECT_EQ(*exitCode, 0u);
}

}  // namespace
