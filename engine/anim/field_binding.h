// Writes one authored field of a component by name, so clips can key fields that no code writes
// (an obstacle's "isClosing", a trigger's "mayCut"). The field is found once through the
// component's fields() list and its address cached; the binding reads as unbound once the
// component is destroyed.
#pragma once

#include <string_view>

#include "engine/core/ref.h"

namespace eng {

class Object;
class Component;

class FieldBinding {
 public:
  enum class Kind { None, Float, Double, Int, Bool };

  // Finds `field` among the top-level fields of the first component on obj whose type name is
  // `component_type`. False (and unbound) when there is no such component or no such float,
  // double, int or bool field.
  bool bind(Object* obj, std::string_view component_type, std::string_view field);
  bool bind(Component* c, std::string_view field);
  void reset();

  bool bound() const { return kind_ != Kind::None && component_.get() != nullptr; }
  Kind kind() const { return kind_; }
  Component* component() const { return component_.get(); }

  // Bools take value > 0.5, ints the nearest integer (ties to even).
  void write(float value) const;
  // The field's value as a float (bools as 0 or 1); 0 when unbound.
  float read() const;

 private:
  Ref<Component> component_;
  void* address_ = nullptr;
  Kind kind_ = Kind::None;
};

}  // namespace eng
