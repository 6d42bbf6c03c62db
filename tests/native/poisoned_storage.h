// Room for one object that a test destroys from inside a call into it. Once
// destroyed, its bytes are overwritten, as a freed block may be reused, so code
// that still reads the object crashes instead of passing by luck.
#pragma once

#include <cstring>
#include <new>
#include <utility>

namespace tessel::testing {

template <typename T>
class PoisonedStorage {
 public:
  PoisonedStorage() = default;
  PoisonedStorage(const PoisonedStorage&) = delete;
  PoisonedStorage& operator=(const PoisonedStorage&) = delete;
  ~PoisonedStorage() {
    if (object_) object_->~T();
  }

  // Builds the object in place.
  template <typename... Args>
  T* make(Args&&... args) {
    object_ = new (bytes_) T(std::forward<Args>(args)...);
    return object_;
  }
  // Destroys the object and poisons its bytes.
  void destroy() {
    object_->~T();
    object_ = nullptr;
    std::memset(bytes_, 0xA5, sizeof bytes_);
  }

 private:
  alignas(T) unsigned char bytes_[sizeof(T)];
  T* object_ = nullptr;
};

}  // namespace tessel::testing
