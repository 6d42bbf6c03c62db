// Libraries loaded from the system directory on first use and exports resolved
// by name on first call. After the first call a wrapper costs one atomic load.
//
// Descriptors are constant-initialised globals (one file per system library),
// so they are usable from any thread and from any static initialiser. Any
// thread may call any wrapper: the first caller resolves under the
// descriptor's lock, later callers read the published address without one.
//
// Adding a function: declare `extern Export<decltype(&::FooW)> Foo;` (or
// BoolExport for a BOOL that is a truth value) under its topic in the
// library's header, define it in the .cpp with the exact export name, and
// #undef Foo in undef_macros.h when the SDK has an A/W macro for it. The
// export_names_test checks the name against the system library.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "sysbind/lock.h"
#include "sysbind/win32.h"

namespace sysbind {

// The fatal error of this layer: a library that cannot be loaded, a missing
// required export, a VARIANT of the wrong type.
class BindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a library file is looked up in the system directory.
enum class SystemSearch {
  RestrictedSearch,  // bare file name with LOAD_LIBRARY_SEARCH_SYSTEM32
  FullPath,          // the system directory, "\" and the file name
};

// RestrictedSearch where kernel32 exports AddDllDirectory, else FullPath.
SystemSearch SupportedSystemSearch() noexcept;

// Loads a library from the system directory only, never from the program's
// folder or the current directory; kernel32.dll is loaded by its bare name.
// Returns null on failure with the system's last error set.
HMODULE LoadSystemLibrary(const wchar_t* fileName, SystemSearch search) noexcept;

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
  // A failure is not remembered: the next call tries again.
  void* Address() {
    void* address = address_.load(std::memory_order_acquire);
    return address ? address : resolve(true);
  }
  // The export's address, or null when the library or the export is missing.
  // An absence is remembered, so after the first answer this takes no lock.
  void* TryAddress() noexcept {
    void* address = address_.load(std::memory_order_acquire);
    if (address || absent_.load(std::memory_order_acquire)) return address;
    return resolve(false);
  }
  // Whether the address has been published.
  bool IsResolved() const noexcept { return address_.load(std::memory_order_acquire) != nullptr; }
  const char* ExportName() const noexcept { return exportName_; }
  Library& Owner() const noexcept { return library_; }

 private:
  void* resolve(bool required);

  Library& library_;
  const char* exportName_;
  std::atomic<void*> address_{nullptr};
  std::atomic<bool> absent_{false};  // set only by a failed TryAddress
  SlimLock lock_;
};

namespace detail {

// The wrapper's result: a BOOL becomes a bool when Returns is bool.
template <typename Returns, typename R>
Returns convertResult(R result) {
  if constexpr (std::is_same_v<Returns, bool> && !std::is_same_v<R, bool>)
    return result != 0;
  else
    return result;
}

}  // namespace detail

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
    if constexpr (std::is_void_v<R>)
      function(args...);
    else
      return detail::convertResult<Returns>(function(args...));
  }
  // The typed address, or null when the export cannot be resolved.
  Function TryFunction() noexcept { return reinterpret_cast<Function>(TryAddress()); }
};

// A BOOL-returning system function whose wrapper returns bool.
template <typename Signature>
using BoolExport = Export<Signature, bool>;

template <typename Signature, typename Result = void>
class OptionalExport;

// A wrapper for a function that older systems lack: every call tests whether
// the export resolves (lock-free once known) and runs the fallback when not.
template <typename R, typename... A, typename Result>
class OptionalExport<R(WINAPI*)(A...), Result> : public Proc {
 public:
  using Function = R(WINAPI*)(A...);
  using Returns = std::conditional_t<std::is_void_v<Result>, R, Result>;
  using Fallback = Returns (*)(A...);

  constexpr OptionalExport(Library& library, const char* exportName, Fallback fallback) noexcept
      : Proc(library, exportName), fallback_(fallback) {}

  Returns operator()(A... args) {
    if (auto function = reinterpret_cast<Function>(TryAddress())) {
      if constexpr (std::is_void_v<R>)
        return function(args...);
      else
        return detail::convertResult<Returns>(function(args...));
    }
    return fallback_(args...);
  }
  // Whether the system has the export (false means the fallback runs).
  bool IsPresent() noexcept { return TryAddress() != nullptr; }

 private:
  Fallback fallback_;
};

// A BOOL-returning optional function whose wrapper returns bool.
template <typename Signature>
using OptionalBoolExport = OptionalExport<Signature, bool>;

// The system's text for an error code, in UTF-8, without the trailing line break.
std::string SystemErrorText(DWORD code);

}  // namespace sysbind
