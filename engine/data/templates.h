// Templates and scenes from JSON object files (the format is described in FORMAT.md). The game's
// start-up registers its scenes with scene_builder; game code spawns templates with
// library.get(name) and instantiate; the level checker calls load_all and check_scene_file and
// prints every error. Files in a format of their own (the game's track files) join the same
// namespace of names through a loader set for a name prefix; such loaders build their trees with
// EntryBuilder, so object entries and component fields inside them read exactly as here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/data_error.h"
#include "engine/data/json_fields.h"
#include "engine/data/type_registry.h"

namespace eng {

// Templates by name ("obstacles/saw" is content_root/templates/obstacles/saw.json), each loaded on
// first use into an asset tree: no hooks run on it, scene-wide finds never see it, it is never
// updated, and it survives scene loads. A file with errors gives no template at all.
class TemplateLibrary {
 public:
  // Builds the template `name` (the whole name, prefix included) as a new asset tree and returns
  // its root, adding every problem it finds to the list; a root returned with problems listed is
  // discarded by the library. Returning null with nothing listed means there is no such template.
  using Loader =
      std::function<Object*(TemplateLibrary&, std::string_view name, std::vector<DataError>&)>;
  // The file behind a name, for messages.
  using PathOf = std::function<std::string(std::string_view name)>;

  TemplateLibrary(World& world, TypeRegistry& types, std::string content_root);
  TemplateLibrary(const TemplateLibrary&) = delete;
  TemplateLibrary& operator=(const TemplateLibrary&) = delete;

  World& world() const { return world_; }
  TypeRegistry& types() const { return types_; }
  const std::string& content_root() const { return root_; }

  // The template's root object, or null when it does not exist or its file has errors (listed in
  // errors(), once: a failed template is not tried again).
  Object* get(std::string_view name);
  // Loads every file under templates/ (in name order); false if any has errors.
  bool load_all();
  // Every problem found so far, in the order found.
  const std::vector<DataError>& errors() const { return errors_; }
  // The name of a loaded template's root, or empty for any other object.
  std::string name_of(const Object* root) const;
  // Names of the templates loaded so far, sorted.
  std::vector<std::string> loaded() const;
  std::string path_of(std::string_view name) const;

  // Used by the file loader: the template for an instance entry or a "tpl:" reference. On failure
  // returns null and says why in a message for the referring file. A reference may point at a
  // template that is still being built (two templates can refer to each other); an instance of one
  // cannot (that would be an endless nesting).
  Object* find_for(std::string_view name, bool for_instance, std::string& why);

  // Names starting with `prefix` ("tracks/") are built by `loader` instead of being read as object
  // files; the longest matching prefix wins. Everything else stays as it is: each name is built
  // once, a failure is reported once, and load_all still walks templates/ (handing the names under
  // a loader's prefix to that loader). `path_of` names the loader's files in messages; without it
  // they are the usual templates/ paths. A "tpl:" reference to a loader's template while that
  // template is still being built is a cycle, since the loader shows no root before it returns.
  void set_loader(std::string prefix, Loader loader, PathOf path_of = {});

 private:
  enum class State { Building, Ready, Failed, Missing };
  struct Entry {
    State state = State::Missing;
    Ref<Object> root;
    bool reported = false;  // a missing file listed in errors() by get()
  };

  struct Hook {
    std::string prefix;
    Loader loader;
    PathOf path_of;
  };
  const Hook* hook_for(std::string_view name) const;

  World& world_;
  TypeRegistry& types_;
  std::string root_;
  std::vector<Hook> hooks_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<std::string> building_;  // the chain of templates being built, for cycle messages
  std::vector<DataError> errors_;
};

// Resolves the references of one object file. "#a/b" is the object at that path of names: from
// the file's root object in a template ("#" alone is the root), from the list of root objects in a
// scene ("#Canvas/GameScreen"). "#a/b:Button" is the first Button on it. "tpl:obstacles/saw" is
// that template's root, "tpl:obstacles/saw:Saw" the first Saw on it. A component reference may
// also name just an object; it then takes the object's first component of the expected type.
class FileRefs final : public RefResolver {
 public:
  // `roots` is the template's one root, or the scene's roots when scene_paths.
  FileRefs(std::vector<Object*> roots, bool scene_paths, TemplateLibrary* library);
  bool read(const std::string& text, RefAccess& r, std::string& error) override;
  std::optional<std::string> write(const RefAccess& r) const override;

 private:
  Object* find_path(std::string_view path) const;
  std::vector<Object*> roots_;
  bool scene_paths_;
  TemplateLibrary* library_;
};

// Builds object entries (FORMAT.md: plain objects and instances of templates, with their
// components and children) as assets, for loaders of other file formats that hold such entries or
// components among their own keys. Nothing is read into component fields until read_fields, so a
// reference may name an object made later; the loader then resolves references against the tree
// it built (FileRefs over its root). Errors name `file` and the JSON paths given.
class EntryBuilder {
 public:
  EntryBuilder(TemplateLibrary& library, std::string file, std::vector<DataError>& errors);
  ~EntryBuilder();
  EntryBuilder(const EntryBuilder&) = delete;
  EntryBuilder& operator=(const EntryBuilder&) = delete;

  // One object or instance entry under parent (an asset, or null for a new asset root). Returns
  // the made object, or a stand-in when the entry was unusable. `e` must outlive read_fields.
  Object* entry(const Json& e, const std::string& json_path, Object* parent);
  // Queues `fields` for the fields pass as c's fields, skipping the keys in `skip` (the loader's
  // own keys in the same JSON object); any other key that c has no field for is an error.
  void add_fields(Component& c, const Json& fields, std::string json_path,
                  std::vector<std::string> skip = {});
  // Reads every queued component's fields, in the order queued.
  void read_fields(RefResolver& refs);
  void error(std::string json_path, std::string message);
  const std::string& file() const;
  // Every number read from here on (object properties and component fields) must be finite and at
  // most `limit` in magnitude (JsonReadContext::number_limit); zero lifts the check.
  void set_number_limit(double limit);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads a JSON file (comments allowed); false with a message naming the file otherwise.
bool read_json_file(const std::string& path, Json& out, std::vector<DataError>& errors);

// Builds a scene file into library.world(): everything is built outside the scene and every
// reference resolved first; only a file without errors enters the scene (each root placed in file
// order, running its creation and enable hooks). A bad file changes nothing. Errors are this file's
// own plus those of templates it made the library load for the first time.
bool load_scene_file(World& world, TemplateLibrary& library, const std::string& path,
                     std::vector<DataError>* errors);
// Everything load_scene_file would report, without touching the scene.
std::vector<DataError> check_scene_file(World& world, TemplateLibrary& library,
                                        const std::string& path);

// A builder for World::register_scene that loads the file; errors go to on_error, or to the log
// without one.
SceneBuilder scene_builder(TemplateLibrary& library, std::string path,
                           std::function<void(const DataError&)> on_error = {});

}  // namespace eng
