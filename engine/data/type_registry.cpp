// The component type registry and the checks of the registered field lists that the level checker
// runs before it looks at any file.
#include "engine/data/type_registry.h"

#include <algorithm>
#include <set>

#include "engine/data/json_fields.h"

namespace eng {

// Keeps a sorted map from names to component factories and tests what those factories make. For
// each name, find_component_type_errors makes separate components: one is walked by a
// FieldListChecker for the names of its fields, another has its default values written to JSON and
// read back into a third. Problems gather in one list, type by type in name order, and a bad type
// never stops the check of the next.
void TypeRegistry::add(std::string name, Factory factory) {
  factories_[std::move(name)] = std::move(factory);
}

std::unique_ptr<Component> TypeRegistry::create(std::string_view name) const {
  auto it = factories_.find(name);
  if (it == factories_.end()) return nullptr;
  // The factory runs on each call, so the caller owns a new component; a factory may itself return
  // null, which the check below reports.
  return it->second();
}

bool TypeRegistry::contains(std::string_view name) const {
  return factories_.find(name) != factories_.end();
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [name, f] : factories_) out.push_back(name);
  return out;
}

namespace {

// Walks a field list (growing empty arrays to one element, so the fields of records inside them
// are seen too) and reports names that no file could use.
class FieldListChecker final : public FieldVisitor {
 public:
  FieldListChecker(std::string file, std::vector<DataError>& errors)
      : file_(std::move(file)), errors_(errors) {
    // The root scope has an empty path and stays at the bottom, because visit_array and
    // visit_record pop what they push; named() can therefore use the last scope without a check.
    scopes_.push_back({"", {}, false});
  }

  void visit(const char* name, bool&) override { named(name); }
  void visit(const char* name, int&) override { named(name); }
  void visit(const char* name, float&) override { named(name); }
  void visit(const char* name, double&) override { named(name); }
  void visit(const char* name, std::string&) override { named(name); }
  void visit(const char* name, vec2&) override { named(name); }
  void visit(const char* name, vec3&) override { named(name); }
  void visit(const char* name, vec4&) override { named(name); }
  void visit(const char* name, quat&) override { named(name); }
  void visit(const char* name, Color&) override { named(name); }
  void visit(const char* name, Curve&) override { named(name); }
  void visit(const char* name, Gradient&) override { named(name); }
  void visit_enum(const char* name, int&, const EnumNameList&) override { named(name); }
  void visit_ref(const char* name, RefAccess&) override { named(name); }
  void visit_array(const char* name, ArrayAccess& a) override {
    const std::string path = named(name);
    // This changes the visited component's own field, so the walk needs a component that is thrown
    // away afterwards.
    if (a.size() == 0) a.resize(1);
    scopes_.push_back({path + "/0", {}, true});
    a.element(0, *this);
    scopes_.pop_back();
  }
  void visit_record(const char* name, RecordAccess& r) override {
    const std::string path = named(name);
    scopes_.push_back({path, {}, false});
    r.fields(*this);
    scopes_.pop_back();
  }

 private:
  struct Scope {
    std::string path;
    std::set<std::string> names;
    // True inside an array's element, which has no name of its own: its path is the array's path
    // plus "/0".
    bool element;
  };

  // Checks a name against its own scope and returns its path. The tests are chained, so one visit
  // gives at most one error, and a null name counts as empty. Only the outermost scope refuses
  // "type" and "enabled"; a nested record may use them.
  std::string named(const char* name) {
    Scope& s = scopes_.back();
    if (s.element) return s.path;
    const std::string n = name ? name : "";
    const std::string path = s.path + json_path_key(n);
    if (n.empty())
      errors_.push_back({file_, path, "a field has an empty name"});
    else if (!s.names.insert(n).second)
      errors_.push_back({file_, path, "field '" + n + "' is listed twice"});
    else if (scopes_.size() == 1 && (n == "type" || n == "enabled"))
      errors_.push_back(
          {file_, path, "field '" + n + "' clashes with the component's own \"" + n + "\" key"});
    return path;
  }

  std::string file_;
  std::vector<DataError>& errors_;
  std::vector<Scope> scopes_;
};

}  // namespace

std::vector<DataError> find_component_type_errors(const TypeRegistry& types) {
  std::vector<DataError> errors;
  for (const std::string& name : types.names()) {
    const std::string file = "component type " + name;
    std::unique_ptr<Component> c = types.create(name);
    if (!c) {
      errors.push_back({file, "", "the factory made nothing"});
      continue;
    }
    if (name != c->type_name()) {
      errors.push_back({file, "",
                        std::string("registered as '") + name + "' but reports the type '" +
                            c->type_name() + "'"});
      continue;
    }
    {
      // A second component takes the walk, since the checker grows empty arrays and those extra
      // elements would otherwise show up in the defaults written from c.
      std::unique_ptr<Component> probe = types.create(name);
      FieldListChecker checker(file, errors);
      probe->fields(checker);
    }
    const Json defaults = write_fields(*c);
    std::unique_ptr<Component> back = types.create(name);
    // Kept apart from the main list so that each message can get its prefix first.
    std::vector<DataError> read_errors;
    JsonReadContext ctx;
    ctx.file = file;
    ctx.errors = &read_errors;
    // Only errors raised while reading count; the values in back are not compared with those in c.
    read_fields(*back, defaults, "", ctx);
    for (DataError& e : read_errors) {
      e.message = "its default value does not read back: " + e.message;
      errors.push_back(std::move(e));
    }
  }
  return errors;
}

}  // namespace eng
