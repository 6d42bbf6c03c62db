/*
 * Reads a child process's error stream through a pipe and keeps only its last bytes. Create makes
 * the pipe, and the caller hands ChildEnd to the child. Start is called after the child is
 * launched and begins a reader thread. Finish joins that thread and returns the tail.
 */
#include "app/error_stream_win.h"

#include "tessel/lasterror.h"

namespace app {

tessel::Result<std::unique_ptr<ErrorStreamReader>> ErrorStreamReader::Create() {
  // Both ends start inheritable; the read end's flag is cleared below.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!sysbind::CreatePipe(&read, &write, &inheritable, 0)) return tessel::lastError("CreatePipe");
  // Only the child's end is inherited; ours stays in this process.
  File readEnd(read);
  File writeEnd(write);
  if (!sysbind::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0)) return tessel::lastError("SetHandleInformation");
  return std::unique_ptr<ErrorStreamReader>(new ErrorStreamReader(std::move(readEnd), std::move(writeEnd)));
}

ErrorStreamReader::~ErrorStreamReader() {
  childEnd.reset();
  if (reader.joinable()) reader.join();
}

void ErrorStreamReader::Start() {
  childEnd.reset();  // the stream ends when the child's copy closes
  reader = std::thread([this] { read(); });
}

void ErrorStreamReader::read() {
  char buffer[4096];
  DWORD got = 0;
  while (sysbind::ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    tail.append(buffer, got);
    // Trims in batches, not on every read: at 16385 bytes the first 8193 go and 8192 remain.
    if (tail.size() > 2 * keptBytes) tail.erase(0, tail.size() - keptBytes);
  }
}

std::string ErrorStreamReader::Finish() {
  if (reader.joinable()) reader.join();
  // The tail may hold up to twice keptBytes, so only the last keptBytes are returned.
  return tail.size() > keptBytes ? tail.substr(tail.size() - keptBytes) : tail;
}

}  // namespace app
