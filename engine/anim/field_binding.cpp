// Field lookup through the reflection list. The visitor sees each listed field by reference, so
// the address it is handed is the member itself and stays valid for the component's lifetime.
#include "engine/anim/field_binding.h"

#include "engine/core/object.h"
#include "engine/data/fields.h"

namespace eng {

namespace {

// Turns a field name into a typed address once, so later reads and writes need no search. bind()
// passes a FieldFinder to the component's fields(), which offers each listed field in turn; the
// finder keeps the address and kind of the match, and bind() copies them into the binding. read()
// and write() check bound() before they cast the address by kind, because the address is usable
// only while the component lives. Values pass through as floats whatever the field's type.
class FieldFinder final : public FieldVisitor {
 public:
  // The name is held as a view, so its characters must outlive the finder; bind() uses the finder
  // only within one call.
  explicit FieldFinder(std::string_view name) : name_(name) {}

  void visit(const char* name, bool& v) override { take(name, &v, FieldBinding::Kind::Bool); }
  void visit(const char* name, int& v) override { take(name, &v, FieldBinding::Kind::Int); }
  void visit(const char* name, float& v) override { take(name, &v, FieldBinding::Kind::Float); }
  void visit(const char* name, double& v) override { take(name, &v, FieldBinding::Kind::Double); }
  void visit(const char*, std::string&) override {}
  void visit(const char*, vec2&) override {}
  void visit(const char*, vec3&) override {}
  void visit(const char*, vec4&) override {}
  void visit(const char*, quat&) override {}
  void visit(const char*, Color&) override {}
  void visit(const char*, Curve&) override {}
  void visit(const char*, Gradient&) override {}
  // Enums reach the visitor through a temporary, so they cannot be bound; nor can anything nested.
  void visit_enum(const char*, int&, const EnumNameList&) override {}
  void visit_ref(const char*, RefAccess&) override {}
  void visit_array(const char*, ArrayAccess&) override {}
  void visit_record(const char*, RecordAccess&) override {}

  // Still null after the visit when no field of a supported type had the name.
  void* address = nullptr;
  FieldBinding::Kind kind = FieldBinding::Kind::None;

 private:
  void take(const char* name, void* at, FieldBinding::Kind k) {
    // The first match wins. The comparison is by characters, not by pointer. A field of an
    // unsupported type never gets here, so it cannot block a later match.
    if (address || name_ != name) return;
    address = at;
    kind = k;
  }
  std::string_view name_;
};

}  // namespace

bool FieldBinding::bind(Object* obj, std::string_view component_type, std::string_view field) {
  // Clearing first means a failed bind leaves the binding unbound instead of on its previous
  // field.
  reset();
  if (!obj) return false;
  // The first live component of the type decides the result: if it lacks the field, a second one
  // of the same type is not tried.
  for (const auto& c : obj->components())
    if (!c->destroyed() && component_type == c->type_name()) return bind(c.get(), field);
  return false;
}

bool FieldBinding::bind(Component* c, std::string_view field) {
  reset();
  if (!c) return false;
  FieldFinder finder(field);
  c->fields(finder);
  if (!finder.address) return false;
  // Kept beside the address so that bound() can tell when the component is gone.
  component_ = c;
  address_ = finder.address;
  kind_ = finder.kind;
  return true;
}

void FieldBinding::reset() {
  component_ = nullptr;
  address_ = nullptr;
  kind_ = Kind::None;
}

// Const because it changes the component's field, not the binding. Unbound, it does nothing.
void FieldBinding::write(float value) const {
  if (!bound()) return;
  switch (kind_) {
    case Kind::Float: *static_cast<float*>(address_) = value; break;
    case Kind::Double: *static_cast<double*>(address_) = value; break;
    case Kind::Int: *static_cast<int*>(address_) = round_to_int(value); break;
    // A blended value flips the bool just past halfway: 0.5 writes false, 0.51 writes true.
    case Kind::Bool: *static_cast<bool*>(address_) = value > 0.5f; break;
    case Kind::None: break;
  }
}

float FieldBinding::read() const {
  if (!bound()) return 0.0f;
  switch (kind_) {
    case Kind::Float: return *static_cast<const float*>(address_);
    case Kind::Double: return static_cast<float>(*static_cast<const double*>(address_));
    // Floats hold integers exactly only up to 16777216 in magnitude; 16777217 reads as 16777216.
    case Kind::Int: return static_cast<float>(*static_cast<const int*>(address_));
    case Kind::Bool: return *static_cast<const bool*>(address_) ? 1.0f : 0.0f;
    case Kind::None: break;
  }
  return 0.0f;
}

}  // namespace eng
