#include "sysbind/library.h"

#include <mutex>

#include "sysbind/text.h"

namespace sysbind {
namespace {

// Whether the system can restrict a load to System32 (kernel32 has AddDllDirectory).
bool canSearchSystem32Only() {
  static const bool supported =
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "AddDllDirectory") != nullptr;
  return supported;
}

// Loads a library from the system directory only, never from the program's
// folder or the current directory.
HMODULE loadFromSystemDirectory(const wchar_t* fileName) {
  if (lstrcmpiW(fileName, L"kernel32.dll") == 0) return LoadLibraryW(fileName);
  if (canSearchSystem32Only()) return LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);

  wchar_t directory[MAX_PATH];
  UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(directory, length);
  path += L'\\';
  path += fileName;
  return LoadLibraryW(path.c_str());
}

}  // namespace

std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length != 0 && buffer) text.assign(buffer, length);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  if (text.empty()) return "error " + std::to_string(code);
  return ToUtf8(text);
}

HMODULE Library::TryModule() noexcept {
  if (HMODULE module = module_.load(std::memory_order_acquire)) return module;
  std::lock_guard guard(lock_);
  if (HMODULE module = module_.load(std::memory_order_relaxed)) return module;
  HMODULE module = loadFromSystemDirectory(fileName_);
  if (module) module_.store(module, std::memory_order_release);
  return module;
}

HMODULE Library::Module() {
  if (HMODULE module = TryModule()) return module;
  DWORD code = GetLastError();
  throw BindingError("cannot load library " + ToUtf8(fileName_) + ": " + SystemErrorText(code));
}

void* Proc::resolve(bool required) {
  std::lock_guard guard(lock_);
  if (void* address = address_.load(std::memory_order_relaxed)) return address;

  HMODULE module = required ? library_.Module() : library_.TryModule();
  if (!module) return nullptr;
  void* address = reinterpret_cast<void*>(GetProcAddress(module, exportName_));
  if (!address) {
    if (!required) return nullptr;
    DWORD code = GetLastError();
    throw BindingError(std::string("cannot find ") + exportName_ + " in " + ToUtf8(library_.FileName()) +
                       ": " + SystemErrorText(code));
  }
  address_.store(address, std::memory_order_release);
  return address;
}

}  // namespace sysbind
