// The attributes a child process starts with (PROC_THREAD_ATTRIBUTE_LIST):
// the only handles it inherits, and the job it belongs to from its first
// instruction. Lives until the process has been created.
#pragma once

#include <vector>

#include "app/win_handles.h"
#include "tessel/result.h"

namespace app {

class ChildAttributes {
 public:
  // Room for the handle list and the job list. Error: "InitializeProcThreadAttributeList".
  static tessel::Result<ChildAttributes> Create();
  ChildAttributes(ChildAttributes&& other) noexcept;
  ChildAttributes& operator=(ChildAttributes&&) = delete;
  ~ChildAttributes();

  // The child inherits these handles and no other (they must be inheritable).
  // Error: "UpdateProcThreadAttribute".
  tessel::Result<void> InheritOnly(std::vector<HANDLE> handles);
  // The child starts inside job. False when the system does not take the
  // attribute (Wine may not): the caller then assigns the job itself.
  bool StartInJob(HANDLE job);
  // For STARTUPINFOEXW's lpAttributeList.
  LPPROC_THREAD_ATTRIBUTE_LIST List() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data()); }

 private:
  ChildAttributes() = default;
  std::vector<unsigned char> storage;
  // What the list points at, kept alive with it.
  std::vector<HANDLE> inherited;
  HANDLE jobs[1] = {};
  bool initialized = false;
};

}  // namespace app
