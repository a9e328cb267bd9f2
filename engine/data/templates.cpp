// Object files (templates and scenes) into object trees. A file is built in two passes: the first
// makes every object and component (instances of other templates included) as assets, the second
// reads every component's fields, so a reference may name an object that comes later in the file.
// Nothing of a file reaches the scene until both passes found no error.
#include "engine/data/templates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/data/instantiate.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Matches the exact type name only, so a base type name finds nothing here; FileRefs::read handles
// that case itself. Of several components with the same type the first in the object's list wins,
// and destroyed ones are passed over.
Component* find_component(const Object* o, std::string_view type) {
  for (const auto& c : o->components())
    if (!c->destroyed() && type == c->type_name()) return c.get();
  return nullptr;
}

// "path:Type" split at the last colon; no colon leaves type empty.
void split_type(std::string_view text, std::string_view& path, std::string_view& type) {
  // Taking the last colon lets object names contain colons: "a:b:Light" gives path "a:b" and type
  // "Light". ":Light" gives an empty path, which callers take as the root.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    path = text;
    type = {};
  } else {
    path = text.substr(0, colon);
    type = text.substr(colon + 1);
  }
}

}  // namespace

bool read_json_file(const std::string& path, Json& out, std::vector<DataError>& errors) {
  // Binary mode keeps the bytes as they are on disk, so the byte columns in a parse error count
  // the file's own bytes.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back({path, "", "cannot read the file"});
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string why;
  if (parse_json_text(ss.str(), out, why)) return true;
  errors.push_back({path, "", why});
  return false;
}

namespace {

// Accepted on every entry, instances included. For an instance these values are applied on top of
// the copied template.
const char* const kObjectKeys[] = {"name",     "active", "tag",        "layer",   "position",
                                   "rotation", "scale",  "components", "children"};
// Accepted only when the entry has "instance", so "overrides" on a plain object is reported as an
// unknown key.
const char* const kInstanceKeys[] = {"instance", "overrides"};

// One file being built.
class FileBuild {
 public:
  // ctx_ points at the same list as errors_, so problems from both passes end up together. The
  // caller's list must outlive the build.
  FileBuild(World& world, TemplateLibrary& library, std::string file,
            std::vector<DataError>& errors)
      : world_(world), library_(library), errors_(errors) {
    ctx_.file = std::move(file);
    ctx_.errors = &errors_;
  }

  // Called with the root of each top-level entry as soon as it exists (before its children), so a
  // template being built can already be referred to.
  std::function<void(Object*)> on_root;

  // Makes one object and everything below it, and returns null only when e is not a JSON object.
  // Other problems are reported and the build goes on, so one run lists as many errors as it can.
  // pending_ keeps pointers into e, so the document must stay alive and unchanged until
  // read_fields_pass has run.
  Object* entry(const Json& e, const std::string& path, Object* parent) {
    if (!e.is_object()) {
      error(path, std::string("expected an object entry, got ") + json_kind(e));
      return nullptr;
    }
    const bool instance = e.contains("instance");
    Object* o = instance ? make_instance(e, path, parent) : make_object(e, path, parent);
    if (!parent && on_root) on_root(o);
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      const bool known =
          std::find(std::begin(kObjectKeys), std::end(kObjectKeys), k) != std::end(kObjectKeys) ||
          (instance && std::find(std::begin(kInstanceKeys), std::end(kInstanceKeys), k) !=
                           std::end(kInstanceKeys));
      if (!known)
        error(path + json_path_key(k),
              "unknown key '" + k + "' on an " + (instance ? "instance" : "object"));
    }
    // For an instance this runs after the template was copied and its overrides were taken, so a
    // "position" here replaces the one that came with the copy. Components and children listed in
    // the entry are then added to those the copy already has.
    properties(o, e, path);
    if (auto it = e.find("components"); it != e.end()) components(o, *it, path + "/components");
    if (auto it = e.find("children"); it != e.end()) {
      if (!it->is_array()) {
        error(path + "/children",
              std::string("expected an array of objects, got ") + json_kind(*it));
      } else {
        // A child that is not an object returns null, which can be ignored here because the error
        // is already recorded; its siblings are still built.
        for (size_t i = 0; i < it->size(); ++i)
          entry((*it)[i], path + "/children" + json_path_index(i), o);
      }
    }
    return o;
  }

  // The second pass: every component's fields, references resolved by refs.
  void read_fields_pass(RefResolver& refs) {
    // Call this once, after all entries exist. Fields are read in the order they were queued, and
    // the queue is not emptied, so a second call would read them all again. refs is held only for
    // the length of the pass.
    ctx_.refs = &refs;
    for (const Pending& p : pending_) {
      const Json& j = p.owned ? *p.owned : *p.json;
      // Keys the first pass has already used are passed as reserved, or they would be reported as
      // unknown fields. An override does not reserve "type", since its component type is in the
      // key. Loader fields need no list because add_fields has removed the skipped keys.
      if (p.kind == Pending::Override)
        read_fields(*p.component, j, p.path, ctx_, {"enabled"});
      else if (p.kind == Pending::Entry)
        read_fields(*p.component, j, p.path, ctx_, {"type", "enabled"});
      else
        read_fields(*p.component, j, p.path, ctx_);
    }
    ctx_.refs = nullptr;
  }

  // Fields of a component that a loader of another format made; `skip` are that format's keys.
  void add_fields(Component& c, const Json& fields, std::string path,
                  const std::vector<std::string>& skip) {
    if (!fields.is_object()) {
      error(path, std::string("expected an object of ") + c.type_name() + " fields, got " +
                      json_kind(fields));
      return;
    }
    // A copy, because keys are erased from it and because the caller's JSON then need not live
    // until the second pass. The component itself still has to. Erasing a key that is not there
    // does nothing.
    auto owned = std::make_shared<Json>(fields);
    for (const std::string& k : skip) owned->erase(k);
    pending_.push_back({&c, nullptr, std::move(path), Pending::Loader, std::move(owned)});
  }

  void error(std::string path, std::string message) {
    ctx_.error(std::move(path), std::move(message));
  }
  const std::string& file() const { return ctx_.file; }
  void set_number_limit(double limit) { ctx_.number_limit = limit; }

 private:
  // One component waiting for the second pass. Either json points into the caller's document or
  // owned holds a private copy, and the other is null; the component pointer does not own its
  // target.
  struct Pending {
    enum Kind { Entry, Override, Loader };
    Component* component;
    const Json* json;
    std::string path;
    Kind kind;
    std::shared_ptr<const Json> owned;  // a copy without the loader's own keys
  };

  // A missing or wrong name is an error, but the object is still made as "(unnamed)" so that its
  // components and children get checked too.
  Object* make_object(const Json& e, const std::string& path, Object* parent) {
    std::string name = "(unnamed)";
    if (auto it = e.find("name"); it == e.end())
      error(path, "missing 'name'");
    else
      read_value(*it, name, path + "/name");
    return world_.create_asset(std::move(name), parent);
  }

  Object* make_instance(const Json& e, const std::string& path, Object* parent) {
    // entry() calls this only when the key is present, so find cannot return end here.
    const Json& name_json = *e.find("instance");
    std::string tpl_name;
    Object* source = nullptr;
    if (!name_json.is_string()) {
      error(path + "/instance",
            std::string("expected a template name, got ") + json_kind(name_json));
    } else {
      tpl_name = name_json.get<std::string>();
      std::string why;
      // Passing true asks for a finished template. One that is still being built is refused as a
      // cycle, since copying it would copy half a tree.
      source = library_.find_for(tpl_name, true, why);
      if (!source) error(path + "/instance", why);
    }
    if (!source) {
      // A stand-in keeps the rest of the entry (and paths through it) checkable.
      std::string name = tpl_name.substr(tpl_name.rfind('/') + 1);
      if (auto it = e.find("name"); it != e.end() && it->is_string()) name = it->get<std::string>();
      return world_.create_asset(name.empty() ? "(instance)" : name, parent);
    }
    Object* copy = instantiate_asset(source, parent);
    if (auto it = e.find("name"); it != e.end()) {
      std::string name;
      if (read_value(*it, name, path + "/name")) copy->set_name(std::move(name));
    }
    // Overrides are resolved before the entry's own components and children are added, so their
    // paths can reach only what the template supplied.
    if (auto it = e.find("overrides"); it != e.end())
      overrides(copy, tpl_name, *it, path + "/overrides");
    return copy;
  }

  // Finds the component each key names inside the fresh copy and queues its fields. A bad key is
  // reported and skipped, and the remaining keys are still checked.
  void overrides(Object* copy, const std::string& tpl_name, const Json& o,
                 const std::string& path) {
    if (!o.is_object()) {
      error(path, std::string("expected an object of \"path:ComponentType\": {fields}, got ") +
                      json_kind(o));
      return;
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string p = path + json_path_key(it.key());
      std::string_view rel, type;
      split_type(it.key(), rel, type);
      if (type.empty() || it.key().find(':') == std::string::npos) {
        error(p,
              "expected a key \"relative/path:ComponentType\" (\":Type\" for the instance's root)");
        continue;
      }
      // The path starts below the instance's root and leaves out its name: "Arm/Blade:Spinner"
      // looks for Arm under copy, while ":Spinner" means copy itself. Renaming the instance
      // therefore does not break its overrides.
      Object* target = rel.empty() ? copy : copy->find_child(rel);
      if (!target) {
        error(p, "no object '" + std::string(rel) + "' in template '" + tpl_name + "'");
        continue;
      }
      Component* c = find_component(target, type);
      if (!c) {
        error(p, "no " + std::string(type) + " component on '" +
                     (rel.empty() ? target->name() : std::string(rel)) + "' in template '" +
                     tpl_name + "'");
        continue;
      }
      if (!it->is_object()) {
        error(p, std::string("expected an object of fields, got ") + json_kind(*it));
        continue;
      }
      // The enabled flag holds no reference, so it is set at once. The other fields wait for the
      // second pass, as they may refer to objects that do not exist yet.
      if (auto en = it->find("enabled"); en != it->end()) {
        bool enabled = true;
        if (read_value(*en, enabled, p + "/enabled")) c->set_enabled(enabled);
      }
      pending_.push_back({c, &*it, p, Pending::Override, nullptr});
    }
  }

  // Each value is read into a local and handed to the setter only when reading succeeded. A
  // missing or wrong value thus leaves the object as it was: the default for a new object, the
  // copied value for an instance.
  void properties(Object* o, const Json& e, const std::string& path) {
    if (auto it = e.find("active"); it != e.end()) {
      bool active = true;
      if (read_value(*it, active, path + "/active")) o->set_active(active);
    }
    if (auto it = e.find("tag"); it != e.end()) {
      std::string tag;
      if (read_value(*it, tag, path + "/tag")) o->set_tag(std::move(tag));
    }
    if (auto it = e.find("layer"); it != e.end()) {
      int layer = 0;
      if (read_value(*it, layer, path + "/layer")) {
        // Both ends are allowed: 31 is set, while 32 or -1 is reported and the layer stays
        // unchanged.
        if (layer < 0 || layer > 31)
          error(path + "/layer", "expected a layer from 0 to 31, got " + std::to_string(layer));
        else
          o->set_layer(layer);
      }
    }
    if (auto it = e.find("position"); it != e.end()) {
      vec3 p = o->local_position();
      if (read_value(*it, p, path + "/position")) o->set_local_position(p);
    }
    if (auto it = e.find("rotation"); it != e.end()) {
      quat q = o->local_rotation();
      if (read_value(*it, q, path + "/rotation")) o->set_local_rotation(q);
    }
    if (auto it = e.find("scale"); it != e.end()) {
      vec3 s = o->local_scale();
      if (read_value(*it, s, path + "/scale")) o->set_local_scale(s);
    }
  }

  // Components are created and attached in file order. A faulty one is skipped, but the ones after
  // it keep their own index in error paths: if the first of three is bad, the last is still
  // reported under index 2.
  void components(Object* o, const Json& list, const std::string& path) {
    if (!list.is_array()) {
      error(path, std::string("expected an array of components, got ") + json_kind(list));
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      const std::string p = path + json_path_index(i);
      if (!c.is_object()) {
        error(p,
              std::string("expected a component {\"type\": ..., fields...}, got ") + json_kind(c));
        continue;
      }
      auto type_it = c.find("type");
      if (type_it == c.end()) {
        error(p, "missing 'type'");
        continue;
      }
      std::string type;
      if (!read_value(*type_it, type, p + "/type")) continue;
      std::unique_ptr<Component> made = library_.types().create(type);
      if (!made) {
        error(p + "/type", "unknown component type '" + type + "'");
        continue;
      }
      // Set before the component is attached, so the object receives it with its final enabled
      // state.
      if (auto en = c.find("enabled"); en != c.end()) {
        bool enabled = true;
        if (read_value(*en, enabled, p + "/enabled")) made->set_enabled(enabled);
      }
      // The object takes ownership, and the returned pointer is kept for the second pass. The
      // component's fields still have their initial values at this point.
      pending_.push_back({o->add_component(std::move(made)), &c, p, Pending::Entry, nullptr});
    }
  }

  // Reads a value outside the component fields and reports a failure under path. v is unchanged
  // when this returns false, which callers rely on for their defaults.
  template <class T>
  bool read_value(const Json& j, T& v, const std::string& path) {
    std::string why;
    // json_to_value knows nothing of the number limit, so it is checked here first. Strings must
    // be left out: json_numbers_within takes "nan" and "inf" as floats, and an object with such a
    // name would be refused. A limit of 0 turns the check off.
    if constexpr (!std::is_same_v<T, bool> && !std::is_same_v<T, std::string>) {
      if (ctx_.number_limit > 0.0 && !json_numbers_within(j, ctx_.number_limit, why)) {
        error(path, why);
        return false;
      }
    }
    if (json_to_value(j, v, why)) return true;
    error(path, why);
    return false;
  }

  World& world_;
  TemplateLibrary& library_;
  std::vector<DataError>& errors_;
  JsonReadContext ctx_;
  std::vector<Pending> pending_;
};

// A template file: one object entry. Returns its root (asset), also when errors were found.
Object* build_template_file(World& world, TemplateLibrary& library, const std::string& path,
                            std::vector<DataError>& errors, std::function<void(Object*)> on_root) {
  // Declared before build and alive until the second pass is over, because the queued fields point
  // into it.
  Json doc;
  if (!read_json_file(path, doc, errors)) return nullptr;
  FileBuild build(world, library, path, errors);
  build.on_root = std::move(on_root);
  Object* root = build.entry(doc, "", nullptr);
  if (!root) return nullptr;
  // With scene_paths false, paths start below the root: "#" is the root itself and "#Arm" its
  // child.
  FileRefs refs({root}, false, &library);
  build.read_fields_pass(refs);
  return root;
}

// A scene file: {"objects": [...]}. Fills roots (assets) in file order, also when errors were
// found.
void build_scene_file(World& world, TemplateLibrary& library, const std::string& path,
                      std::vector<DataError>& errors, std::vector<Object*>& roots) {
  Json doc;
  if (!read_json_file(path, doc, errors)) return;
  FileBuild build(world, library, path, errors);
  if (!doc.is_object()) {
    build.error("", std::string("expected a scene {\"objects\": [...]}, got ") + json_kind(doc));
    return;
  }
  // Unknown keys do not stop the build; the objects are still made and checked.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects")
      build.error(json_path_key(it.key()), "unknown key '" + it.key() + "' in a scene");
  auto objects = doc.find("objects");
  if (objects == doc.end()) {
    build.error("", "missing 'objects'");
    return;
  }
  if (!objects->is_array()) {
    build.error("/objects",
                std::string("expected an array of objects, got ") + json_kind(*objects));
    return;
  }
  for (size_t i = 0; i < objects->size(); ++i)
    if (Object* o = build.entry((*objects)[i], "/objects" + json_path_index(i), nullptr))
      roots.push_back(o);
  // Created once all roots exist, because it takes its own copy of the list. With scene_paths true
  // the first part of a path is a root's name, so any object in the file can refer to any other.
  FileRefs refs(roots, true, &library);
  build.read_fields_pass(refs);
}

// The name becomes part of a file path, so empty, "." and ".." parts are refused, which keeps it
// below the templates folder. A colon would be taken for the start of a type in "tpl:name:Type".
bool valid_template_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  if (name.find_first_of("\\:#") != std::string_view::npos) return false;
  size_t start = 0;
  // Goes through the parts between slashes. In "obstacles/saw" the first part ends at 9, the
  // second starts at 10 and ends at the size, 13; start then becomes 14 and the loop stops.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace

// --- the library --------------------------------------------------------------------------------

TemplateLibrary::TemplateLibrary(World& world, TypeRegistry& types, std::string content_root)
    : world_(world), types_(types), root_(std::move(content_root)) {}

// A loader's own path function comes first, then the authored file, then the generated one. If
// neither file exists the authored path is returned, so that is the place messages name.
std::string TemplateLibrary::path_of(std::string_view name) const {
  if (const Hook* h = hook_for(name); h && h->path_of) return h->path_of(name);
  const std::string file = std::string(name) + ".json";
  const fs::path authored = fs::path(root_) / "templates" / file;
  // What the content generators write sits beside the authored templates
  // under generated/, so a template can instance a generated one by name.
  std::error_code ec;
  if (!fs::exists(authored, ec)) {
    const fs::path generated = fs::path(root_) / "generated" / "templates" / file;
    if (fs::exists(generated, ec)) return generated.string();
  }
  return authored.string();
}

// Each prefix is held once: setting it again replaces the loader. Adding one can move the hooks in
// memory, so a pointer from hook_for must not be used after this call.
void TemplateLibrary::set_loader(std::string prefix, Loader loader, PathOf path_of) {
  for (Hook& h : hooks_) {
    if (h.prefix == prefix) {
      h.loader = std::move(loader);
      h.path_of = std::move(path_of);
      return;
    }
  }
  hooks_.push_back({std::move(prefix), std::move(loader), std::move(path_of)});
}

// The longest matching prefix wins: with "a/" and "a/b/" set, "a/b/c" goes to the second. A name
// shorter than a prefix simply does not match it, and an empty prefix matches every name.
const TemplateLibrary::Hook* TemplateLibrary::hook_for(std::string_view name) const {
  const Hook* best = nullptr;
  for (const Hook& h : hooks_)
    if (name.substr(0, h.prefix.size()) == h.prefix &&
        (!best || h.prefix.size() > best->prefix.size()))
      best = &h;
  return best;
}

// Looks a template up, building it on first use; the outcome is kept, so a failed file is not
// tried again. Building can come back here for other templates. for_instance is true when the
// caller needs a complete tree, false when a pointer to the root is enough. On null, why holds the
// reason.
Object* TemplateLibrary::find_for(std::string_view name, bool for_instance, std::string& why) {
  const std::string n(name);
  // Checked before the lookup, so a bad name never gets an entry; get() has to allow for that.
  if (!valid_template_name(name)) {
    why = "bad template name '" + n + "' (expected a name like obstacles/saw)";
    return nullptr;
  }
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    it = entries_.emplace(n, Entry{}).first;
    const std::string path = path_of(name);
    const Hook* hook = hook_for(name);
    std::error_code ec;
    // With a loader the file check is skipped, as the loader decides for itself whether the
    // template exists.
    if (hook || fs::is_regular_file(path, ec)) {
      Entry& e = it->second;
      // Must be set before the build starts. A nested request for the same name then finds this
      // state and ends in the switch below instead of building without end.
      e.state = State::Building;
      building_.push_back(n);
      std::vector<DataError> found;
      Object* root = nullptr;
      if (hook) {
        // Copied: the loader may set loaders of its own while it runs.
        const Loader loader = hook->loader;
        root = loader(*this, name, found);
      } else {
        // The callback stores the root as soon as it exists, so a field inside the template can
        // refer to the template itself through "tpl:".
        root = build_template_file(world_, *this, path, found, [&e](Object* r) { e.root = r; });
      }
      building_.pop_back();
      // No root and no errors means the name is unknown, not faulty. The entry now exists, so the
      // second call goes straight to the switch and returns the message for a missing template.
      if (hook && !root && found.empty()) {
        // The loader knows no such template.
        e.state = State::Missing;
        return find_for(name, for_instance, why);
      }
      errors_.insert(errors_.end(), found.begin(), found.end());
      // A single error fails the whole template. Failure spreads outwards too: a file that
      // instances or refers to a failed template gets an error of its own and so fails as well.
      if (found.empty() && root) {
        e.state = State::Ready;
        e.root = root;
      } else {
        e.state = State::Failed;
        e.root = nullptr;
        // Deferred: a template can be asked for in the middle of a frame.
        if (root) world_.destroy(root);
      }
    }
  }
  Entry& e = it->second;
  switch (e.state) {
    case State::Ready:
      // root becomes null when something destroys the object, even though the state stays Ready.
      // The template is not built again.
      if (Object* r = e.root.get()) return r;
      why = "template '" + n + "' was destroyed";
      return nullptr;
    case State::Building: {
      // A reference needs only the address, so it may point at an unfinished root. An instance
      // would copy it, and goes on to the cycle message.
      if (!for_instance && e.root) return e.root.get();
      std::string chain;
      // building_ runs from the outermost template to the innermost. With x, a and b being built
      // and b asking for a, the search starts at a and gives "a -> b -> a", leaving x out.
      auto from = std::find(building_.begin(), building_.end(), n);
      for (auto c = from; c != building_.end(); ++c) chain += *c + " -> ";
      why = "template cycle: " + chain + n;
      return nullptr;
    }
    case State::Failed:
      why = "template '" + n + "' has errors (see " + path_of(name) + ")";
      return nullptr;
    case State::Missing:
      why = "unknown template '" + n + "' (no file " + path_of(name) + ")";
      return nullptr;
  }
  return nullptr;
}

Object* TemplateLibrary::get(std::string_view name) {
  std::string why;
  if (Object* r = find_for(name, true, why)) return r;
  // A file with errors has listed them already; a name with no file (or a bad name) is listed
  // here, once, since no file refers to it.
  auto it = entries_.find(name);
  // No entry means the name was refused as badly formed. With an entry, the reported flag keeps
  // repeated calls from listing the same problem again; this also covers a Ready template whose
  // root is gone.
  if (it == entries_.end()) {
    errors_.push_back({path_of(name), "", why});
  } else if (it->second.state != State::Failed && !it->second.reported) {
    it->second.reported = true;
    errors_.push_back({path_of(name), "", why});
  }
  return nullptr;
}

// Builds every template found on disk and goes on after a failure, so all the errors are listed in
// one run. The authored folder must exist, while the generated one is optional.
bool TemplateLibrary::load_all() {
  const fs::path dir = fs::path(root_) / "templates";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    errors_.push_back({dir.string(), "", "no templates folder"});
    return false;
  }
  std::vector<std::string> names;
  for (const fs::path& d : {dir, fs::path(root_) / "generated" / "templates"}) {
    if (!fs::is_directory(d, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(d, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".json") continue;
      // The path relative to its folder, without extension and with forward slashes, is the
      // template name: "templates/obstacles/saw.json" gives "obstacles/saw" on every platform.
      fs::path rel = fs::relative(it->path(), d, ec);
      names.push_back(rel.replace_extension().generic_string());
    }
  }
  // Sorting makes the load order, and so the order of errors, independent of how the file system
  // lists the folders. A name present in both folders is then loaded once, from the file path_of
  // prefers.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  bool ok = true;
  // get, not find_for: a loader that knows no template for a file there is listed too.
  for (const std::string& n : names)
    if (!get(n)) ok = false;
  return ok;
}

std::string TemplateLibrary::name_of(const Object* root) const {
  // Needed because an entry without a live root also yields null and would match, giving some
  // failed template's name.
  if (!root) return {};
  for (auto& [name, e] : entries_)
    if (e.root.get() == root) return name;
  return {};
}

// Leaves out templates that failed, are still being built, or have had their root destroyed since.
std::vector<std::string> TemplateLibrary::loaded() const {
  std::vector<std::string> out;
  for (auto& [name, e] : entries_)
    if (e.state == State::Ready && e.root) out.push_back(name);
  return out;
}

// --- builders for other formats ----------------------------------------------------------------

struct EntryBuilder::Impl {
  // The world comes from the library, so built objects and copied templates belong to the same
  // one.
  Impl(TemplateLibrary& library, std::string file, std::vector<DataError>& errors)
      : world(library.world()), build(library.world(), library, std::move(file), errors) {}
  World& world;
  FileBuild build;
};

EntryBuilder::EntryBuilder(TemplateLibrary& library, std::string file,
                           std::vector<DataError>& errors)
    : impl_(std::make_unique<Impl>(library, std::move(file), errors)) {}
EntryBuilder::~EntryBuilder() = default;

// Unlike FileBuild::entry this never returns null. e must stay alive until read_fields, whereas
// JSON given to add_fields is copied.
Object* EntryBuilder::entry(const Json& e, const std::string& json_path, Object* parent) {
  if (Object* o = impl_->build.entry(e, json_path, parent)) return o;
  // Not an object at all (already reported): a stand-in keeps the caller's tree whole.
  return impl_->world.create_asset("(unnamed)", parent);
}

void EntryBuilder::add_fields(Component& c, const Json& fields, std::string json_path,
                              std::vector<std::string> skip) {
  impl_->build.add_fields(c, fields, std::move(json_path), skip);
}

// Comes last, after every entry and add_fields call, so that references can reach all the objects.
void EntryBuilder::read_fields(RefResolver& refs) { impl_->build.read_fields_pass(refs); }
void EntryBuilder::error(std::string json_path, std::string message) {
  impl_->build.error(std::move(json_path), std::move(message));
}
const std::string& EntryBuilder::file() const { return impl_->build.file(); }
// Set this before the first entry: positions, layers and the like are checked while entries are
// made, and a later call would affect only the component fields.
void EntryBuilder::set_number_limit(double limit) { impl_->build.set_number_limit(limit); }

// --- references
// -----------------------------------------------------------------------------------

FileRefs::FileRefs(std::vector<Object*> roots, bool scene_paths, TemplateLibrary* library)
    : roots_(std::move(roots)), scene_paths_(scene_paths), library_(library) {}

// In a template the path starts below the single root. In a scene "Player/Gun" picks the root
// "Player" and looks for "Gun" under it. The first root with a matching name decides: if it has no
// such child, a second root of that name is not tried.
Object* FileRefs::find_path(std::string_view path) const {
  if (!scene_paths_) {
    if (roots_.empty()) return nullptr;
    return path.empty() ? roots_.front() : roots_.front()->find_child(path);
  }
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (Object* r : roots_)
    if (r->name() == first)
      return slash == std::string_view::npos ? r : r->find_child(path.substr(slash + 1));
  return nullptr;
}

// Works in two steps: find the object the text names, then let r accept it or one of its
// components. r changes only when set_object or set_component succeeds, so on failure the field
// keeps its old target.
bool FileRefs::read(const std::string& text, RefAccess& r, std::string& error) {
  Object* o = nullptr;
  std::string_view path, type;
  if (text.rfind("#", 0) == 0) {
    split_type(std::string_view(text).substr(1), path, type);
    o = find_path(path);
    if (!o) {
      error = "'" + text + "' names no object in this file";
      return false;
    }
  } else if (text.rfind("tpl:", 0) == 0) {
    split_type(std::string_view(text).substr(4), path, type);
    if (!library_) {
      error = "templates cannot be referred to here";
      return false;
    }
    // Passing false allows a template that is still being built, so a template may refer to its
    // own root. On failure find_for has already filled in error.
    if (!(o = library_->find_for(path, false, error))) return false;
  } else {
    error = "expected a reference \"#path\", \"#path:Type\" or \"tpl:name\", got '" + text + "'";
    return false;
  }
  const std::string expected = r.target_type();
  // Without a type r chooses for itself. For a component field, set_object fails when the object
  // has no component that fits.
  if (type.empty()) {
    if (r.set_object(o)) return true;
    error = "expected an object with a " + expected + ", '" + text + "' has none";
    return false;
  }
  if (!r.is_component()) {
    error = "expected an object reference, got the component reference '" + text + "'";
    return false;
  }
  // The exact type is tried first, so "#x:BoxCollider" picks that component even when another one
  // on the object would fit the field too.
  if (Component* c = find_component(o, type)) {
    if (r.set_component(c)) return true;
    error = "expected a " + expected + ", '" + text + "' is a " + c->type_name();
    return false;
  }
  // "#x:Collider" for a field of a base type: the first component of that type.
  if (type == expected && r.set_object(o)) return true;
  error = "'" + text + "' names no component: '" + o->name() + "' has no " + std::string(type);
  return false;
}

// The reverse of read. The file's own roots are tried before the library, so an object inside the
// template being written gets a "#" path and not a "tpl:" name.
std::optional<std::string> FileRefs::write(const RefAccess& r) const {
  const Object* o = r.object();
  const Component* c = r.component();
  if (!o) return std::nullopt;
  const std::string suffix = c ? std::string(":") + c->type_name() : std::string();
  const Object* top = o;
  while (top->parent()) top = top->parent();
  if (std::find(roots_.begin(), roots_.end(), top) != roots_.end()) {
    std::string path;
    // Builds the path from the object upwards. For Blade under Arm under Saw it becomes "Blade",
    // then "Arm/Blade"; a scene also adds the root, giving "#Saw/Arm/Blade", while a template
    // stops below it. The template's root itself gives just "#".
    for (const Object* p = o; p && (scene_paths_ || p != top); p = p->parent())
      path = p->name() + (path.empty() ? "" : "/" + path);
    return "#" + path + suffix;
  }
  // Only the root of a library template has a name there. Objects below it cannot be written as
  // "tpl:" and end up as null.
  if (library_ && o == top) {
    const std::string name = library_->name_of(o);
    if (!name.empty()) return "tpl:" + name + suffix;
  }
  return std::nullopt;
}

// --- scenes
// -----------------------------------------------------------------------------------------

namespace {

// Builds the objects without placing them and returns true only if there were no errors at all.
// roots can hold objects even on false, so the caller has to place or destroy them either way.
bool build_scene(World& world, TemplateLibrary& library, const std::string& path,
                 std::vector<DataError>& errors, std::vector<Object*>& roots) {
  if (&world != &library.world()) {
    errors.push_back({path, "", "the template library belongs to another world"});
    return false;
  }
  // Marks where the library's list ends now, so only errors from templates first built for this
  // scene are added below. A template that failed earlier adds none there, but the scene's own
  // reference to it is still an error.
  const size_t library_errors = library.errors().size();
  std::vector<DataError> own;
  build_scene_file(world, library, path, own, roots);
  const auto& lib = library.errors();
  own.insert(own.end(), lib.begin() + static_cast<std::ptrdiff_t>(library_errors), lib.end());
  errors.insert(errors.end(), own.begin(), own.end());
  return own.empty();
}

}  // namespace

// All or nothing: either every root is placed, in file order, or none is. Errors are appended to
// the caller's list, which is not cleared first.
bool load_scene_file(World& world, TemplateLibrary& library, const std::string& path,
                     std::vector<DataError>* errors) {
  std::vector<DataError> found;
  std::vector<Object*> roots;
  const bool ok = build_scene(world, library, path, found, roots);
  if (ok) {
    for (Object* r : roots) world.place_in_scene(r, Residence::Scene);
  } else {
    // Never placed, so no hook of these objects ever ran.
    for (Object* r : roots) world.destroy_now(r);
  }
  if (errors) errors->insert(errors->end(), found.begin(), found.end());
  return ok;
}

// The same build as a real load, but the objects are destroyed whatever the outcome. Templates
// built on the way stay in the library, and an empty result means the file would load.
std::vector<DataError> check_scene_file(World& world, TemplateLibrary& library,
                                        const std::string& path) {
  std::vector<DataError> found;
  std::vector<Object*> roots;
  build_scene(world, library, path, found, roots);
  for (Object* r : roots) world.destroy_now(r);
  return found;
}

SceneBuilder scene_builder(TemplateLibrary& library, std::string path,
                           std::function<void(const DataError&)> on_error) {
  // The library is held by reference and must outlive the returned function; path and on_error are
  // moved in. The world passed later must be the library's own, otherwise the load only reports an
  // error.
  return [&library, path = std::move(path), on_error = std::move(on_error)](World& w) {
    std::vector<DataError> errors;
    // The result is not needed: a failed load leaves the world without the scene's objects, and
    // the errors below say why.
    load_scene_file(w, library, path, &errors);
    for (const DataError& e : errors) {
      if (on_error)
        on_error(e);
      else
        log_error(to_string(e));
    }
  };
}

}  // namespace eng
