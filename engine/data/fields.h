// Field reflection. A component (or any record) lists its authored fields
// once in fields(FieldVisitor&):
//
//   void fields(FieldVisitor& v) override {
//     v.field("maxSpeed", maxSpeed);
//     v.field("target", target);        // Ref<Object> or Ref<SomeComponent>
//     v.field("waypoints", waypoints);  // std::vector of any field type
//     v.field("settings", settings);    // a struct with its own fields()
//   }
//
// The same list drives JSON loading and saving, copying and reference
// remapping on instantiate, and inspection. Names are the JSON keys.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/curve.h"
#include "engine/math/gradient.h"
#include "engine/math/math.h"

namespace eng {

class Object;
class Component;
class FieldVisitor;

// Names of an enum's values for JSON; without a specialisation enums are
// written as numbers.
template <class E>
struct EnumNames {
  static const std::vector<std::pair<const char*, int>>& get() {
    static const std::vector<std::pair<const char*, int>> none;
    return none;
  }
};
using EnumNameList = std::vector<std::pair<const char*, int>>;

// A reference field, whatever its target type.
class RefAccess {
 public:
  virtual ~RefAccess() = default;
  virtual bool is_component() const = 0;
  // The component type a component reference expects ("Button"), or "Object".
  virtual const char* target_type() const = 0;
  virtual Object* object() const = 0;        // the target, or the target's object
  virtual Component* component() const = 0;  // null for object references
  // False when the target does not have the expected type.
  virtual bool set_object(Object* o) = 0;
  virtual bool set_component(Component* c) = 0;
  virtual void clear() = 0;
  // A target was set and has since been destroyed.
  virtual bool dangling() const = 0;
};

class ArrayAccess {
 public:
  virtual ~ArrayAccess() = default;
  virtual size_t size() const = 0;
  virtual void resize(size_t n) = 0;
  // Visits element i as one field named "" (or a record's fields).
  virtual void element(size_t i, FieldVisitor& v) = 0;
};

class RecordAccess {
 public:
  virtual ~RecordAccess() = default;
  virtual void fields(FieldVisitor& v) = 0;
};

template <class T, class = void>
struct has_fields : std::false_type {};
template <class T>
struct has_fields<T,
                  std::void_t<decltype(std::declval<T&>().fields(std::declval<FieldVisitor&>()))>>
    : std::true_type {};

template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {
  using target = T;
};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {
  using element = T;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void visit(const char* name, bool& v) = 0;
  virtual void visit(const char* name, int& v) = 0;
  virtual void visit(const char* name, float& v) = 0;
  virtual void visit(const char* name, double& v) = 0;
  virtual void visit(const char* name, std::string& v) = 0;
  virtual void visit(const char* name, vec2& v) = 0;
  virtual void visit(const char* name, vec3& v) = 0;
  virtual void visit(const char* name, vec4& v) = 0;
  virtual void visit(const char* name, quat& v) = 0;
  virtual void visit(const char* name, Color& v) = 0;
  virtual void visit(const char* name, Curve& v) = 0;
  virtual void visit(const char* name, Gradient& v) = 0;
  virtual void visit_enum(const char* name, int& v, const EnumNameList& names) = 0;
  virtual void visit_ref(const char* name, RefAccess& r) = 0;
  virtual void visit_array(const char* name, ArrayAccess& a) = 0;
  virtual void visit_record(const char* name, RecordAccess& r) = 0;

  template <class T>
  void field(const char* name, T& value);
};

namespace detail {

template <class T>
class RefAccessImpl final : public RefAccess {
 public:
  explicit RefAccessImpl(Ref<T>& r) : ref_(r) {}
  bool is_component() const override { return !std::is_same_v<T, Object>; }
  const char* target_type() const override {
    if constexpr (std::is_same_v<T, Object>)
      return "Object";
    else if constexpr (std::is_same_v<T, Component>)
      return "Component";
    else
      return T::static_type_name();
  }
  Object* object() const override;
  Component* component() const override {
    if constexpr (std::is_same_v<T, Object>)
      return nullptr;
    else
      return ref_.get();
  }
  bool set_object(Object* o) override;
  bool set_component(Component* c) override {
    if constexpr (std::is_same_v<T, Object>) {
      (void)c;
      return false;
    } else {
      T* t = dynamic_cast<T*>(c);
      if (c && !t) return false;
      ref_.reset(t);
      return true;
    }
  }
  void clear() override { ref_.reset(); }
  bool dangling() const override { return ref_.is_dangling(); }

 private:
  Ref<T>& ref_;
};

template <class E>
class VectorAccess final : public ArrayAccess {
 public:
  explicit VectorAccess(std::vector<E>& v) : v_(v) {}
  size_t size() const override { return v_.size(); }
  void resize(size_t n) override { v_.resize(n); }
  void element(size_t i, FieldVisitor& fv) override;

 private:
  std::vector<E>& v_;
};

template <class R>
class RecordAccessImpl final : public RecordAccess {
 public:
  explicit RecordAccessImpl(R& r) : r_(r) {}
  void fields(FieldVisitor& v) override { r_.fields(v); }

 private:
  R& r_;
};

}  // namespace detail

template <class T>
void FieldVisitor::field(const char* name, T& value) {
  if constexpr (std::is_enum_v<T>) {
    int tmp = static_cast<int>(value);
    visit_enum(name, tmp, EnumNames<T>::get());
    value = static_cast<T>(tmp);
  } else if constexpr (is_ref<T>::value) {
    detail::RefAccessImpl<typename is_ref<T>::target> access(value);
    visit_ref(name, access);
  } else if constexpr (is_vector<T>::value) {
    detail::VectorAccess<typename is_vector<T>::element> access(value);
    visit_array(name, access);
  } else if constexpr (has_fields<T>::value) {
    detail::RecordAccessImpl<T> access(value);
    visit_record(name, access);
  } else {
    visit(name, value);
  }
}

template <class E>
void detail::VectorAccess<E>::element(size_t i, FieldVisitor& fv) {
  if constexpr (std::is_same_v<E, bool>) {
    // vector<bool> has no references to its elements.
    bool b = v_[i];
    fv.field("", b);
    v_[i] = b;
  } else {
    fv.field("", v_[i]);
  }
}

}  // namespace eng

#include "engine/core/object.h"

namespace eng::detail {

template <class T>
Object* RefAccessImpl<T>::object() const {
  if constexpr (std::is_same_v<T, Object>) {
    return ref_.get();
  } else {
    T* t = ref_.get();
    return t ? t->object() : nullptr;
  }
}

template <class T>
bool RefAccessImpl<T>::set_object(Object* o) {
  if constexpr (std::is_same_v<T, Object>) {
    ref_.reset(o);
    return true;
  } else {
    // An object given for a component reference means its first such component.
    T* t = o ? o->get<T>() : nullptr;
    if (o && !t) return false;
    ref_.reset(t);
    return true;
  }
}

}  // namespace eng::detail
