// The failure log: one line per failed run, so that a user or a support desk
// can learn why a notice said "다운로드 실패" or "압축해제 실패". It lives in
// %LOCALAPPDATA%\누리소프트\젤파 다운로더\failures.log (the maker and the
// product, as the window's title names them), UTF-8, appended to, never cut.
//
// Below the known folder (used as it is, never made), the folders and the file
// are opened relative to the one before without following links
// (relative_files_win.h): the program runs elevated, and the user's own
// processes can change %LOCALAPPDATA%.
#pragma once

#include <string>
#include <string_view>

#include "tessel/result.h"

namespace app {

// The log's folder below %LOCALAPPDATA%, one name per step.
inline constexpr std::string_view failureLogFolders[] = {"누리소프트", "젤파 다운로더"};
inline constexpr std::string_view failureLogName = "failures.log";

// The log file's full path. Error: "SHGetKnownFolderPath".
tessel::Result<std::string> FailureLogPath();

// Appends "YYYY-MM-DD HH:MM:SS | text" (local time) and a line break to the
// log, making its folders as needed. Errors: a refused link, the failing call.
tessel::Result<void> AppendFailureLog(std::string_view text);

// text with the system's words after each "Error N" it ends in, e.g.
// "CreateFile: Error 5" gives "CreateFile: Error 5 (Access is denied.)".
std::string WithSystemText(std::string text);

}  // namespace app
