#include "sysbind/library.h"

#include <mutex>

#include "sysbind/text.h"

// This file is the bootstrap of the layer: it calls the loader functions of
// kernel32 directly (the executable imports kernel32 anyway).
namespace sysbind {
namespace {

// The system directory, "\" and the file name; empty when the directory is unknown.
std::wstring systemDirectoryPath(const wchar_t* fileName) {
  UINT size = ::GetSystemDirectoryW(nullptr, 0);  // with the terminating NUL
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  UINT length = ::GetSystemDirectoryW(path.data(), size);
  if (length == 0 || length >= size) return {};
  path.resize(length);
  path += L'\\';
  path += fileName;
  return path;
}

}  // namespace

SystemSearch SupportedSystemSearch() noexcept {
  static const SystemSearch search =
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "AddDllDirectory") != nullptr
          ? SystemSearch::RestrictedSearch
          : SystemSearch::FullPath;
  return search;
}

HMODULE LoadSystemLibrary(const wchar_t* fileName, SystemSearch search) noexcept {
  if (::lstrcmpiW(fileName, L"kernel32.dll") == 0) return ::LoadLibraryW(fileName);
  if (search == SystemSearch::RestrictedSearch)
    return ::LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);

  std::wstring path = systemDirectoryPath(fileName);
  if (path.empty()) return nullptr;
  return ::LoadLibraryW(path.c_str());
}

std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length != 0 && buffer) text.assign(buffer, length);
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  if (text.empty()) return "error " + std::to_string(code);
  return ToUtf8(text);
}

HMODULE Library::TryModule() noexcept {
  if (HMODULE module = module_.load(std::memory_order_acquire)) return module;
  std::lock_guard guard(lock_);
  if (HMODULE module = module_.load(std::memory_order_relaxed)) return module;
  HMODULE module = LoadSystemLibrary(fileName_, SupportedSystemSearch());
  if (module) module_.store(module, std::memory_order_release);
  return module;
}

HMODULE Library::Module() {
  if (HMODULE module = TryModule()) return module;
  DWORD code = ::GetLastError();
  throw BindingError("cannot load library " + ToUtf8(fileName_) + ": " + SystemErrorText(code));
}

void* Proc::resolve(bool required) {
  // Loading and lookup may change the thread's last error; the caller's call
  // (GetLastError's first call above all) must see the value from before.
  const DWORD callerError = ::GetLastError();
  std::lock_guard guard(lock_);
  if (void* address = address_.load(std::memory_order_relaxed)) return address;
  if (!required && absent_.load(std::memory_order_relaxed)) return nullptr;

  HMODULE module = required ? library_.Module() : library_.TryModule();
  void* address = module ? reinterpret_cast<void*>(::GetProcAddress(module, exportName_)) : nullptr;
  if (address) {
    address_.store(address, std::memory_order_release);
    ::SetLastError(callerError);
    return address;
  }
  if (!required) {
    absent_.store(true, std::memory_order_release);
    ::SetLastError(callerError);
    return nullptr;
  }
  DWORD code = ::GetLastError();
  throw BindingError(std::string("cannot find ") + exportName_ + " in " + ToUtf8(library_.FileName()) + ": " +
                     SystemErrorText(code));
}

}  // namespace sysbind
