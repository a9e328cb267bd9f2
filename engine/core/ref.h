// Weak references to engine objects and components. Game code keeps these
// instead of raw pointers wherever a reference outlives the current call:
// once the target is destroyed the reference reads as absent (null).
#pragma once

#include <cstddef>
#include <memory>

namespace eng {

// Owned by every object and component; references watch it.
using LifeToken = std::shared_ptr<const void>;

inline LifeToken make_life_token() { return std::make_shared<char>(0); }

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()), token_(o.token()) {
    if (!ptr_) token_.reset();
  }

  // The target, or null once it has been destroyed.
  T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }

  void reset(T* p = nullptr) {
    ptr_ = p;
    if (p)
      token_ = p->life_token();
    else
      token_.reset();
  }
  Ref& operator=(T* p) {
    reset(p);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // True when a target was set and has since been destroyed.
  bool is_dangling() const { return ptr_ && token_.expired(); }
  const std::weak_ptr<const void>& token() const { return token_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const void> token_;
};

}  // namespace eng
