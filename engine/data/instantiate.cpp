// Deep copies. The copy is built as an asset tree first (no hooks can run on half a copy), every
// field is copied with references remapped, and only then does the finished tree enter the scene.
//
// Fields are copied by two walks over the same field list: one over the source records the values
// on a tape, one over the copy plays them back. A walk cannot keep pointers to the fields it
// visits (enums and elements of a vector<bool> are visited through temporaries), so the tape holds
// values; it is cheap next to building the objects and never goes through text.
#include "engine/data/instantiate.h"

#include <cstring>
#include <unordered_map>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

namespace {

struct RefSlot {
  Object* object;
  Component* component;
};

using Slot = std::variant<bool, int, float, double, std::string, vec2, vec3, vec4, quat, Color,
                          Curve, Gradient, RefSlot, size_t>;

struct Entry {
  const char* name;
  Slot value;
};

using Tape = std::vector<Entry>;

class TapeRecorder final : public FieldVisitor {
 public:
  explicit TapeRecorder(Tape& tape) : tape_(tape) {}

  void visit(const char* name, bool& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, int& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, float& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, double& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, std::string& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, vec2& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, vec3& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, vec4& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, quat& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, Color& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, Curve& v) override { tape_.push_back({name, v}); }
  void visit(const char* name, Gradient& v) override { tape_.push_back({name, v}); }
  void visit_enum(const char* name, int& v, const EnumNameList&) override {
    tape_.push_back({name, v});
  }
  void visit_ref(const char* name, RefAccess& r) override {
    tape_.push_back({name, RefSlot{r.object(), r.component()}});
  }
  void visit_array(const char* name, ArrayAccess& a) override {
    const size_t n = a.size();
    tape_.push_back({name, n});
    for (size_t i = 0; i < n; ++i) a.element(i, *this);
  }
  void visit_record(const char*, RecordAccess& r) override { r.fields(*this); }

 private:
  Tape& tape_;
};

struct Remap {
  std::unordered_map<const Object*, Object*> objects;
  std::unordered_map<const Component*, Component*> components;

  Object* object(Object* o) const {
    auto it = objects.find(o);
    return it == objects.end() ? o : it->second;
  }
  Component* component(Component* c) const {
    auto it = components.find(c);
    return it == components.end() ? c : it->second;
  }
};

class TapePlayer final : public FieldVisitor {
 public:
  TapePlayer(Tape& tape, const Remap* remap) : tape_(tape), remap_(remap) {}
  // False when the walk over the copy did not match the walk over the source: a fields() that
  // lists different fields depending on the component's state.
  bool in_step() const { return ok_ && pos_ == tape_.size(); }
  const char* mismatch() const { return pos_ < tape_.size() ? tape_[pos_].name : "(end)"; }

  void visit(const char* name, bool& v) override { take(name, v); }
  void visit(const char* name, int& v) override { take(name, v); }
  void visit(const char* name, float& v) override { take(name, v); }
  void visit(const char* name, double& v) override { take(name, v); }
  void visit(const char* name, std::string& v) override { take(name, v); }
  void visit(const char* name, vec2& v) override { take(name, v); }
  void visit(const char* name, vec3& v) override { take(name, v); }
  void visit(const char* name, vec4& v) override { take(name, v); }
  void visit(const char* name, quat& v) override { take(name, v); }
  void visit(const char* name, Color& v) override { take(name, v); }
  void visit(const char* name, Curve& v) override { take(name, v); }
  void visit(const char* name, Gradient& v) override { take(name, v); }
  void visit_enum(const char* name, int& v, const EnumNameList&) override { take(name, v); }
  void visit_ref(const char* name, RefAccess& r) override {
    RefSlot s{};
    if (!take(name, s)) return;
    // Same field type on both sides, so the setters cannot refuse the (remapped) target.
    if (r.is_component())
      r.set_component(remap_ ? remap_->component(s.component) : s.component);
    else
      r.set_object(remap_ ? remap_->object(s.object) : s.object);
  }
  void visit_array(const char* name, ArrayAccess& a) override {
    size_t n = 0;
    if (!take(name, n)) return;
    a.resize(n);
    for (size_t i = 0; i < n && ok_; ++i) a.element(i, *this);
  }
  void visit_record(const char*, RecordAccess& r) override {
    if (ok_) r.fields(*this);
  }

 private:
  template <class T>
  bool take(const char* name, T& v) {
    if (!ok_) return false;
    if (pos_ >= tape_.size() || std::strcmp(tape_[pos_].name, name) != 0) {
      ok_ = false;
      return false;
    }
    T* p = std::get_if<T>(&tape_[pos_].value);
    if (!p) {
      ok_ = false;
      return false;
    }
    v = std::move(*p);
    ++pos_;
    return true;
  }

  Tape& tape_;
  const Remap* remap_;
  size_t pos_ = 0;
  bool ok_ = true;
};

bool copy_listed_fields(Component& from, Component& to, const Remap* remap, Tape& tape) {
  tape.clear();
  TapeRecorder rec(tape);
  from.fields(rec);
  TapePlayer play(tape, remap);
  to.fields(play);
  if (!play.in_step()) {
    log_error(std::string("copy of ") + from.type_name() + " stopped at field '" + play.mismatch() +
              "': its fields() lists different fields on the copy");
    return false;
  }
  return true;
}

Object* copy_node(World& w, const Object* src, Object* parent, Remap& remap,
                  std::vector<std::pair<Component*, Component*>>& pairs) {
  Object* dst = w.create_asset(src->name(), parent);
  remap.objects[src] = dst;
  dst->set_tag(src->tag());
  dst->set_layer(src->layer());
  dst->set_active(src->active_self());
  dst->set_local_position(src->local_position());
  dst->set_local_rotation(src->local_rotation());
  dst->set_local_scale(src->local_scale());
  for (const auto& c : src->components()) {
    if (c->destroyed()) continue;
    std::unique_ptr<Component> fresh = c->make_empty();
    fresh->set_enabled(c->enabled());
    Component* nc = dst->add_component(std::move(fresh));
    remap.components[c.get()] = nc;
    pairs.emplace_back(c.get(), nc);
  }
  for (const Object* ch : src->children()) copy_node(w, ch, dst, remap, pairs);
  return dst;
}

// The whole copy as assets, fields and references done; not yet in any scene.
Object* copy_tree(Object* source, Object* asset_parent) {
  Remap remap;
  std::vector<std::pair<Component*, Component*>> pairs;
  Object* root = copy_node(source->world(), source, asset_parent, remap, pairs);
  Tape tape;
  for (auto& [from, to] : pairs) copy_listed_fields(*from, *to, &remap, tape);
  return root;
}

// Hangs a finished asset copy where it belongs; this is where its hooks run.
void place(Object* copy, Object* parent) {
  if (parent)
    copy->set_parent(parent, false);
  else
    copy->world().place_in_scene(copy, Residence::Scene);
}

}  // namespace

Object* instantiate(Object* source, Object* parent) {
  if (!source) {
    log_error("instantiate: the source is missing");
    return nullptr;
  }
  Object* copy = copy_tree(source, nullptr);
  copy->set_name(source->name() + "(Clone)");
  if (!parent) {
    copy->set_local_position(source->position());
    copy->set_local_rotation(source->rotation());
  }
  place(copy, parent);
  return copy;
}

Object* instantiate(Object* source, const vec3& position, const quat& rotation, Object* parent) {
  if (!source) {
    log_error("instantiate: the source is missing");
    return nullptr;
  }
  Object* copy = copy_tree(source, nullptr);
  copy->set_name(source->name() + "(Clone)");
  if (parent) {
    copy->set_local_position(parent->inverse_transform_point(position));
    copy->set_local_rotation(glm::normalize(glm::inverse(parent->rotation()) * rotation));
  } else {
    copy->set_local_position(position);
    copy->set_local_rotation(rotation);
  }
  place(copy, parent);
  return copy;
}

Object* instantiate_asset(Object* source, Object* parent) {
  if (!source) {
    log_error("instantiate: the source is missing");
    return nullptr;
  }
  if (parent && !parent->is_asset()) {
    log_error("instantiate_asset: " + parent->name() + " is not an asset");
    return nullptr;
  }
  return copy_tree(source, parent);
}

bool copy_fields(Component& from, Component& to) {
  if (std::strcmp(from.type_name(), to.type_name()) != 0) return false;
  Tape tape;
  return copy_listed_fields(from, to, nullptr, tape);
}

void preload(Object* root) {
  if (!root) return;
  for (const auto& c : root->components())
    if (!c->destroyed()) c->preload();
  for (Object* child : root->children()) preload(child);
}

}  // namespace eng
