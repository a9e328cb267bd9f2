/*
 * Turns a skin's JSON into a tree of objects: a root with the SkinPreset and a holder for each
 * accessory place used. LoadSkin reads the file and LoadSkinText takes the text directly; both go
 * through BuildSkin, so the same checks apply. Problems are collected in the caller's error list
 * and the build carries on where it can, so one pass reports as many as possible.
 * InstallSkinLoader connects this to the template library, which then asks for skins by their
 * "skins/" names.
 */
#include "game/meta/SkinFiles.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/world.h"
#include "engine/data/json_fields.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "game/meta/SkinManager.h"

namespace fs = std::filesystem;
using eng::Json;

namespace {

// Numbers in a skin are colours and accessory poses.
constexpr double kMaxNumber = 1e6;
// Keys of the skin file that are not SkinPreset fields.
constexpr std::string_view kFileKeys[] = {"accessories"};

// Joins names for a message: "a" and "b" give "a, b", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// A text field the skin cannot do without.
void Require(eng::EntryBuilder& build, const Json& doc, const char* key, const std::string& value,
             const char* what) {
  // Looks at the document for the key but at the preset for the value, so it must run after
  // read_fields. A missing key is reported at the document's root, an empty one at its own path.
  if (!doc.contains(key))
    build.error("", std::string("missing '") + key + "' (" + what + ")");
  else if (value.empty())
    build.error(std::string("/") + key, std::string("must not be empty (") + what + ")");
}

void RequireMaterial(eng::EntryBuilder& build, const char* key, const std::string& name) {
  // An empty name passes: "material" may be left out, and an empty "cuttedMaterial" is already
  // reported by Require.
  if (name.empty() || eng::materials().get(name)) return;
  build.error(std::string("/") + key, "no usable material '" + name + "' (" +
                                          eng::materials().path_of(name) +
                                          " is missing or has errors)");
}

// Checks each entry on its own and builds the good ones, so one bad entry does not hide mistakes
// in those after it.
void ReadAccessories(eng::EntryBuilder& build, const Json& list, eng::Object* root) {
  if (!list.is_array()) {
    build.error("/accessories", std::string("expected a list of {\"place\": ..., \"object\": "
                                            "...} entries, got ") +
                                    eng::json_kind(list));
    return;
  }
  const std::vector<std::string>& places = SkinFiles::AccessoryPlaces();
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    const std::string at = "/accessories" + eng::json_path_index(i);
    if (!entry.is_object()) {
      build.error(at, std::string("expected {\"place\": ..., \"object\": ...}, got ") +
                          eng::json_kind(entry));
      continue;
    }
    // Cleared by any mistake in the entry, while the remaining checks still run and report theirs.
    bool usable = true;
    for (const auto& [key, value] : entry.items())
      if (key != "place" && key != "object") {
        build.error(at + eng::json_path_key(key),
                    "unknown key '" + key + "' (an accessory has a 'place' and an 'object')");
        usable = false;
      }
    std::string place, why;
    auto placeIt = entry.find("place");
    if (placeIt == entry.end()) {
      build.error(at, "missing 'place' (the runner's bone it is worn on: " + Joined(places) + ")");
      usable = false;
    } else if (!eng::json_to_value(*placeIt, place, why)) {
      // The place is compared with the known ones only once it has been read as text, so a wrong
      // type does not also bring an unknown-place error.
      build.error(at + "/place", why);
      usable = false;
    } else if (std::find(places.begin(), places.end(), place) == places.end()) {
      build.error(at + "/place", "'" + place + "' is no accessory place of the runner (one of " +
                                     Joined(places) + ")");
      usable = false;
    }
    auto object = entry.find("object");
    if (object == entry.end()) {
      build.error(at, "missing 'object' (the object worn there, an object entry)");
      usable = false;
    }
    if (!usable) continue;
    // Entries for the same place share one holder: two hats on "Head_Accessory" go under a single
    // "Head_Accessory" object.
    eng::Object* holder = root->find_child(place);
    if (!holder) holder = root->world().create_asset(place, root);
    build.entry(*object, at + "/object", holder);
  }
}

// Returns null only when the document is not an object. After that the root comes back even with
// errors listed, so the caller must look at the list as well as the pointer.
eng::Object* BuildSkin(eng::TemplateLibrary& library, const std::string& path, const Json& doc,
                       std::vector<eng::DataError>& errors) {
  eng::EntryBuilder build(library, path, errors);
  build.set_number_limit(kMaxNumber);
  if (!doc.is_object()) {
    build.error(
        "", std::string("expected a skin {\"presetName\": ..., ...}, got ") + eng::json_kind(doc));
    return nullptr;
  }
  // Named after the file for now, "pirate" for pirate.json; the preset's key name replaces it at
  // the end.
  eng::Object* root = library.world().create_asset(fs::path(path).stem().string());
  auto* preset = root->add<SkinPreset>();
  preset->sourceFile = path;
  // "accessories" is passed as a known key because it is no SkinPreset field and would otherwise
  // count as unknown.
  build.add_fields(*preset, doc, "", {std::begin(kFileKeys), std::end(kFileKeys)});
  if (auto list = doc.find("accessories"); list != doc.end()) ReadAccessories(build, *list, root);

  // References are resolved after the accessories are built, since a path such as
  // "#Head_Accessory/Hat" needs those objects to exist.
  eng::FileRefs refs({root}, false, &library);
  build.read_fields(refs);
  Require(build, doc, "presetName", preset->presetName, "the skin's key name");
  Require(build, doc, "skinName", preset->skinName, "the localization key of its shop name");
  Require(build, doc, "cuttedMaterial", preset->cuttedMaterial, "the material of its cut faces");
  RequireMaterial(build, "material", preset->material);
  RequireMaterial(build, "cuttedMaterial", preset->cuttedMaterial);
  if (preset->price < 0)
    build.error("/price", "must be a number of gems, or 0 for a skin that is not sold; got " +
                              std::to_string(preset->price));
  if (!preset->bodyMesh.empty() && !eng::meshes().contains(preset->bodyMesh))
    build.error("/bodyMesh", "no usable mesh '" + preset->bodyMesh + "' (" +
                                 eng::meshes().path_of(preset->bodyMesh) +
                                 " is missing or has errors)");
  // An empty key name has been reported above; the root then keeps the file's name.
  if (!preset->presetName.empty()) root->set_name(preset->presetName);
  return root;
}

}  // namespace

const std::vector<std::string>& SkinFiles::AccessoryPlaces() {
  // Built once on the first call, so the returned reference stays good for the rest of the run.
  static const std::vector<std::string> places = {"Head_Accessory",      "Chest_Accessory",
                                                  "Waist_Accessory",     "Spine_Accessory",
                                                  "Left_Hand_Accessory", "Right_Hand_Accessory"};
  return places;
}

SkinFiles::SkinFiles(std::string contentRoot) : root_(std::move(contentRoot)) {}

// The prefix is optional: "skins/pirate" and "pirate" both lead to skins/pirate.json under the
// content root. Whether the file exists is not checked.
std::string SkinFiles::SkinPath(std::string_view templateName) const {
  std::string_view stem = templateName;
  if (stem.rfind(kSkinPrefix, 0) == 0) stem.remove_prefix(std::string_view(kSkinPrefix).size());
  return (fs::path(root_) / "skins" / (std::string(stem) + ".json")).string();
}

// Looks at the skins folder itself, not at folders inside it. A folder that cannot be opened gives
// an empty list, and an error on the way ends the listing with the names found so far.
std::vector<std::string> SkinFiles::SkinNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(root_) / "skins", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json")
      names.push_back(kSkinPrefix + it->path().stem().string());
  // Directory order is unspecified, so sorting keeps the list the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

eng::Object* SkinFiles::LoadSkin(eng::TemplateLibrary& library, std::string_view name,
                                 std::vector<eng::DataError>& errors) {
  const std::string path = SkinPath(name);
  std::error_code ec;
  // A missing file gives null without an error entry, unlike a file that is there but cannot be
  // read as JSON.
  if (!fs::is_regular_file(path, ec)) return nullptr;
  Json doc;
  if (!eng::read_json_file(path, doc, errors)) return nullptr;
  return BuildSkin(library, path, doc, errors);
}

eng::Object* SkinFiles::LoadSkinText(eng::TemplateLibrary& library, std::string_view name,
                                     std::string_view text, std::vector<eng::DataError>& errors) {
  // Used for messages and the preset's sourceFile; nothing is read from it.
  const std::string path = SkinPath(name);
  Json doc;
  std::string why;
  if (!eng::parse_json_text(text, doc, why)) {
    errors.push_back({path, "", why});
    return nullptr;
  }
  return BuildSkin(library, path, doc, errors);
}

std::shared_ptr<SkinFiles> InstallSkinLoader(eng::TemplateLibrary& library) {
  // Both callbacks hold this shared pointer, so the SkinFiles lives as long as the library keeps
  // them, even if the caller drops the result.
  auto files = std::make_shared<SkinFiles>(library.content_root());
  library.set_loader(
      SkinFiles::kSkinPrefix,
      [files](eng::TemplateLibrary& lib, std::string_view name,
              std::vector<eng::DataError>& errors) { return files->LoadSkin(lib, name, errors); },
      [files](std::string_view name) { return files->SkinPath(name); });
  return files;
}
