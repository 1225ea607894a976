// One reference to a COM object, released when the holder goes.
#pragma once

#include <unknwn.h>

#include <utility>

namespace ravelko {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~ComPtr() { reset(); }

  // A second reference to object (which may be null).
  static ComPtr share(T* object) {
    ComPtr held;
    held.object_ = object;
    if (object != nullptr) object->AddRef();
    return held;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For the out-parameter of a call that hands over a reference; drops the
  // one held first.
  T** put() {
    reset();
    return &object_;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }

  // Hands the reference to the caller.
  T* detach() { return std::exchange(object_, nullptr); }

  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }

 private:
  T* object_ = nullptr;
};

}  // namespace ravelko
