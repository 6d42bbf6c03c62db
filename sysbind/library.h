// Libraries loaded from the system directory on first use and exports resolved
// by name on first call. After the first call a wrapper costs one atomic load.
//
// Descriptors are constant-initialised globals (one file per system library),
// so they are usable from any thread and from any static initialiser.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>

#include "sysbind/lock.h"
#include "sysbind/win32.h"

namespace sysbind {

// The fatal error of this layer: a library that cannot be loaded, a missing
// required export, a VARIANT of the wrong type.
class BindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One system library, loaded from the system directory only.
class Library {
 public:
  constexpr explicit Library(const wchar_t* fileName) noexcept : fileName_(fileName) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The library's file name, for example L"user32.dll".
  const wchar_t* FileName() const noexcept { return fileName_; }
  // Loads the library once per process; throws BindingError when it cannot.
  HMODULE Module();
  // Like Module, but returns null on failure (the system's last error is kept).
  HMODULE TryModule() noexcept;
  // Whether this descriptor has loaded its library yet.
  bool IsLoaded() const noexcept { return module_.load(std::memory_order_acquire) != nullptr; }

 private:
  const wchar_t* fileName_;
  std::atomic<HMODULE> module_{nullptr};
  SlimLock lock_;
};

// One export of a library, resolved by its exact name on first call.
class Proc {
 public:
  constexpr Proc(Library& library, const char* exportName) noexcept
      : library_(library), exportName_(exportName) {}
  Proc(const Proc&) = delete;
  Proc& operator=(const Proc&) = delete;

  // The export's address; throws BindingError naming the export or library.
  void* Address() {
    void* address = address_.load(std::memory_order_acquire);
    return address ? address : resolve(true);
  }
  // The export's address, or null when the library or the export is missing.
  void* TryAddress() noexcept {
    void* address = address_.load(std::memory_order_acquire);
    return address ? address : resolve(false);
  }
  const char* ExportName() const noexcept { return exportName_; }
  Library& Owner() const noexcept { return library_; }

 private:
  void* resolve(bool required);

  Library& library_;
  const char* exportName_;
  std::atomic<void*> address_{nullptr};
  SlimLock lock_;
};

template <typename Signature, typename Result = void>
class Export;

// A wrapper with the system function's own signature. Result = void keeps the
// system's return type; Result = bool turns a BOOL into a bool.
template <typename R, typename... A, typename Result>
class Export<R(WINAPI*)(A...), Result> : public Proc {
 public:
  using Proc::Proc;
  using Function = R(WINAPI*)(A...);
  using Returns = std::conditional_t<std::is_void_v<Result>, R, Result>;

  Returns operator()(A... args) {
    auto function = reinterpret_cast<Function>(Address());
    if constexpr (std::is_same_v<Returns, bool> && !std::is_same_v<R, bool>)
      return function(args...) != 0;
    else
      return function(args...);
  }
  // The typed address, or null when the export cannot be resolved.
  Function TryFunction() noexcept { return reinterpret_cast<Function>(TryAddress()); }
};

// A BOOL-returning system function whose wrapper returns bool.
template <typename Signature>
using BoolExport = Export<Signature, bool>;

// The system's text for an error code, in UTF-8, without the trailing line break.
std::string SystemErrorText(DWORD code);

}  // namespace sysbind
