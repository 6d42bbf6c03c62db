/*
 * Keeps a PROC_THREAD_ATTRIBUTE_LIST in a byte vector: Create sizes and initializes it for two
 * attributes, InheritOnly and StartInJob set them from members that outlive the calls, and the
 * destructor deletes the list only after a successful initialization.
 */
#include "app/child_attributes_win.h"

#include "tessel/lasterror.h"

namespace app {

tessel::Result<ChildAttributes> ChildAttributes::Create() {
  constexpr DWORD count = 2;
  SIZE_T size = 0;
  (void)sysbind::InitializeProcThreadAttributeList(nullptr, count, 0, &size);  // asks the size
  ChildAttributes attributes;
  attributes.storage.resize(size);
  if (!sysbind::InitializeProcThreadAttributeList(attributes.List(), count, 0, &size))
    return tessel::lastError("InitializeProcThreadAttributeList");
  attributes.initialized = true;
  return attributes;
}

ChildAttributes::ChildAttributes(ChildAttributes&& other) noexcept
    : storage(std::move(other.storage)), inherited(std::move(other.inherited)), initialized(other.initialized) {
  // Nothing points into the moved list yet: it is moved before anything is added.
  jobs[0] = other.jobs[0];
  // Keeps the moved-from object's destructor from deleting the list again.
  other.initialized = false;
}

ChildAttributes::~ChildAttributes() {
  if (initialized) sysbind::DeleteProcThreadAttributeList(List());
}

tessel::Result<void> ChildAttributes::InheritOnly(std::vector<HANDLE> handles) {
  // Stored in the member first: the list refers to this buffer, not a copy.
  inherited = std::move(handles);
  if (!sysbind::UpdateProcThreadAttribute(List(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                          inherited.size() * sizeof(HANDLE), nullptr, nullptr))
    return tessel::lastError("UpdateProcThreadAttribute");
  return tessel::Ok();
}

bool ChildAttributes::StartInJob(HANDLE job) {
  jobs[0] = job;
  return sysbind::UpdateProcThreadAttribute(List(), 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, jobs, sizeof jobs, nullptr,
                                            nullptr);
}

}  // namespace app
