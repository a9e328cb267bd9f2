// Components used by the data room's tests: one with a field of every kind, small ones that
// point at each other, and one that journals its hooks.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "engine/data/type_registry.h"

namespace eng {

// Supplies reflected types for tests to feed to a field visitor and a type registry. Each
// component, and each plain struct nested in one, hands its members by name to a FieldVisitor
// through fields(), so a member left out there does not reach a visitor this way. The components
// are added to a registry by register_test_types, and Hooked objects report their hooks to one
// shared journal.
enum class Mode { Walk, Run, Fly };
template <>
struct EnumNames<Mode> {
  static const EnumNameList& get() {
    // The numbers repeat the enumerators' implicit values (Walk 0, Run 1, Fly 2), so reordering
    // Mode without editing this list would attach names to the wrong values.
    static const EnumNameList names{{"Walk", 0}, {"Run", 1}, {"Fly", 2}};
    return names;
  }
};

}  // namespace eng

namespace eng::test {

// Unlike Mode it has no EnumNames here, so Kinds holds both an enum with names and one without.
enum class Plain { A, B, C };

struct Journal {
  std::vector<std::string> lines;
  void add(std::string s) { lines.push_back(std::move(s)); }
};

class Mover : public Component {
  ENG_COMPONENT(Mover)
 public:
  float maxSpeed = 1.0f;
  int lane = 0;
  void fields(FieldVisitor& v) override {
    v.field("maxSpeed", maxSpeed);
    v.field("lane", lane);
  }
};

struct Waypoint {
  vec3 at{0.0f};
  float wait = 0.0f;
  Ref<Object> marker;
  void fields(FieldVisitor& v) {
    v.field("at", at);
    v.field("wait", wait);
    v.field("marker", marker);
  }
  // Equality is exact, floats included, and covers the same three members as fields(); a new
  // member has to go into both, or a comparison would miss its loss.
  friend bool operator==(const Waypoint& a, const Waypoint& b) {
    return a.at == b.at && a.wait == b.wait && a.marker == b.marker;
  }
};

struct Settings {
  float gravity = -9.8f;
  Mode mode = Mode::Walk;
  std::vector<int> counts;
  void fields(FieldVisitor& v) {
    v.field("gravity", gravity);
    v.field("mode", mode);
    v.field("counts", counts);
  }
};

// Every kind of field the reflection supports.
class Kinds : public Component {
  ENG_COMPONENT(Kinds)
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  double precise = 0.0;
  std::string label;
  vec2 size{0.0f};
  vec3 offset{0.0f};
  vec4 plane{0.0f};
  // The order is w, x, y, z, so this is the identity rotation.
  quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  Color tint;
  Curve ramp;
  Gradient fade;
  Mode mode = Mode::Walk;
  Plain plain = Plain::A;
  Ref<Object> target;
  Ref<Mover> mover;
  std::vector<float> weights;
  // vector<bool> packs its elements, so they cannot be bound as bool& the way those of weights
  // bind as float&.
  std::vector<bool> switches;
  std::vector<std::string> names;
  std::vector<Ref<Object>> others;
  std::vector<Ref<Mover>> movers;
  Settings settings;
  std::vector<Waypoint> path;
  std::vector<std::vector<int>> grid;

  void fields(FieldVisitor& v) override {
    v.field("flag", flag);
    v.field("count", count);
    v.field("speed", speed);
    v.field("precise", precise);
    v.field("label", label);
    v.field("size", size);
    v.field("offset", offset);
    v.field("plane", plane);
    v.field("turn", turn);
    v.field("tint", tint);
    v.field("ramp", ramp);
    v.field("fade", fade);
    v.field("mode", mode);
    v.field("plain", plain);
    v.field("target", target);
    v.field("mover", mover);
    v.field("weights", weights);
    v.field("switches", switches);
    v.field("names", names);
    v.field("others", others);
    v.field("movers", movers);
    v.field("settings", settings);
    v.field("path", path);
    v.field("grid", grid);
  }
};

// Points at things: a child, a sibling component, something outside, and lists of both.
class Linker : public Component {
  ENG_COMPONENT(Linker)
 public:
  Ref<Object> child;
  Ref<Mover> sibling;
  Ref<Object> outside;
  Ref<Component> any;
  std::vector<Ref<Object>> objects;
  std::vector<Ref<Mover>> movers;
  void fields(FieldVisitor& v) override {
    v.field("child", child);
    v.field("sibling", sibling);
    v.field("outside", outside);
    v.field("any", any);
    v.field("objects", objects);
    v.field("movers", movers);
  }
};

// Journals its hooks; `isClone` is authored, `awakeIsDone` is run-time bookkeeping.
class Hooked : public Component {
  ENG_COMPONENT(Hooked)
 public:
  // One pointer shared by every Hooked and not owned here: the Journal must outlive its use, or
  // the pointer be reset to null, which turns notes off.
  static inline Journal* journal = nullptr;
  std::string label = "h";
  bool isClone = false;
  bool awakeIsDone = false;
  void fields(FieldVisitor& v) override {
    v.field("label", label);
    v.field("isClone", isClone);
  }

 protected:
  void note(const std::string& what) {
    if (journal) journal->add(label + "." + what);
  }
  void on_create() override {
    note(std::string("create isClone=") + (isClone ? "1" : "0") +
         " awakeIsDone=" + (awakeIsDone ? "1" : "0"));
    // Set after the note, so with default fields the first create logs "h.create isClone=0
    // awakeIsDone=0"; a 1 there shows that the flag was already set when the hook ran.
    awakeIsDone = true;
  }
  void on_enable() override { note("enable"); }
  void on_start() override { note("start"); }
  void on_disable() override { note("disable"); }
};

inline void register_test_types(TypeRegistry& types) {
  types.add<Mover>();
  types.add<Kinds>();
  types.add<Linker>();
  types.add<Hooked>();
}

}  // namespace eng::test
