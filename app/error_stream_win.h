// A child process's error stream, read through a pipe to its end on a thread
// of its own (so that a child that writes much never blocks on a full pipe),
// keeping only its tail for the failure log.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/win_handles.h"
#include "tessel/result.h"

namespace app {

class ErrorStreamReader {
 public:
  // The pipe, its write end inheritable. Error: "CreatePipe".
  static tessel::Result<std::unique_ptr<ErrorStreamReader>> Create();
  ~ErrorStreamReader();

  // The end the child writes to (STARTUPINFO's hStdError).
  HANDLE ChildEnd() const { return childEnd.get(); }
  // Once the child is started: drops our copy of its end and starts reading.
  void Start();
  // Waits for the stream's end (the child and whatever inherited it ended)
  // and returns its tail.
  std::string Finish();

 private:
  ErrorStreamReader(File readEnd, File childEnd) : readEnd(std::move(readEnd)), childEnd(std::move(childEnd)) {}
  void read();

  static constexpr std::size_t keptBytes = 8192;
  File readEnd;
  File childEnd;
  std::thread reader;
  std::string tail;  // written by the reader only, read after it was joined
};

}  // namespace app
