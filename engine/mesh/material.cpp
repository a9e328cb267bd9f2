// Material properties and the library that reads material files. The file reader uses the data
// room's value readers, so a colour or a vector is written the same way as in every other file.
#include "engine/mesh/material.h"

#include <filesystem>

#include "engine/data/json_fields.h"
#include "engine/data/templates.h"

namespace eng {

namespace {

// Keeps named properties in four separate maps and fills them from JSON files found by name.
// Setters go through put and getters through find_or, so reading a missing property returns a
// default and adds nothing. MaterialLibrary::get answers from loaded_ first; otherwise load finds
// the file with path_of and hands its values to those same setters. A failed name stays in loaded_
// as null until clear, set_content_root or add changes it.
template <class Map, class V>
V find_or(const Map& m, std::string_view key, V fallback) {
  auto it = m.find(key);
  return it == m.end() ? fallback : it->second;
}

// std::less<> lets the map be searched with the string_view itself, so a std::string key is built
// only when the name is new.
template <class Map, class V>
void put(Map& m, std::string_view key, V v) {
  auto it = m.find(key);
  if (it == m.end())
    m.emplace(std::string(key), std::move(v));
  else
    it->second = std::move(v);
}

}  // namespace

void Material::set_color(std::string_view prop, const Color& c) { put(colors_, prop, c); }
Color Material::get_color(std::string_view prop) const {
  return find_or(colors_, prop, Color::white());
}
// Tells a stored white from get_color's default white; a float of the same name does not count.
bool Material::has_color(std::string_view prop) const {
  return colors_.find(prop) != colors_.end();
}

void Material::set_float(std::string_view prop, float v) { put(floats_, prop, v); }
float Material::get_float(std::string_view prop) const { return find_or(floats_, prop, 0.0f); }
bool Material::has_float(std::string_view prop) const {
  return floats_.find(prop) != floats_.end();
}

void Material::set_vector(std::string_view prop, const vec4& v) { put(vectors_, prop, v); }
vec4 Material::get_vector(std::string_view prop) const {
  return find_or(vectors_, prop, vec4(0.0f));
}
bool Material::has_vector(std::string_view prop) const {
  return vectors_.find(prop) != vectors_.end();
}

void Material::set_texture(std::string_view prop, std::string texture) {
  put(textures_, prop, std::move(texture));
}
std::string Material::get_texture(std::string_view prop) const {
  return find_or(textures_, prop, std::string());
}
bool Material::has_texture(std::string_view prop) const {
  return textures_.find(prop) != textures_.end();
}

std::shared_ptr<Material> Material::clone(std::string new_name) const {
  auto m = std::make_shared<Material>(*this);
  m->name = std::move(new_name);
  return m;
}

// Whole maps are assigned, not merged: a property that other lacks disappears from this material.
void Material::copy_properties_from(const Material& other) {
  if (&other == this) return;
  shader = other.shader;
  colors_ = other.colors_;
  floats_ = other.floats_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
}

// Cached entries, null ones included, came from the old root, so they go with it.
void MaterialLibrary::set_content_root(std::string content_root) {
  root_ = std::move(content_root);
  clear();
}

// Drops only the library's references: a Material held elsewhere lives on, and the next get of its
// name loads a separate object.
void MaterialLibrary::clear() {
  loaded_.clear();
  errors_.clear();
}

std::string MaterialLibrary::path_of(std::string_view name) const {
  std::filesystem::path p = root_.empty() ? std::filesystem::path() : std::filesystem::path(root_);
  p /= "materials";
  p /= std::string(name) + ".json";
  return p.string();
}

std::shared_ptr<Material> MaterialLibrary::get(std::string_view name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  std::shared_ptr<Material> m = load(name);
  // A null result is stored too, so a repeat request neither reads the file nor adds the error
  // again.
  loaded_.emplace(std::string(name), m);
  return m;
}

void MaterialLibrary::add(std::shared_ptr<Material> material) {
  if (!material) return;
  // The key is the name at this moment; renaming the material later does not move its entry.
  std::string key = material->name;
  loaded_[std::move(key)] = std::move(material);
}

std::shared_ptr<Material> MaterialLibrary::load(std::string_view name) {
  const std::string path = path_of(name);
  if (name.empty() || !std::filesystem::is_regular_file(path)) {
    errors_.push_back({path, "", "no material named '" + std::string(name) + "'"});
    return nullptr;
  }
  Json doc;
  if (!read_json_file(path, doc, errors_)) return nullptr;
  if (!doc.is_object()) {
    errors_.push_back({path, "", std::string("expected an object, got ") + json_kind(doc)});
    return nullptr;
  }

  auto m = std::make_shared<Material>(std::string(name));
  // errors_ also holds entries from earlier loads, so success is judged by growth, not by
  // emptiness.
  const size_t errors_before = errors_.size();
  auto fail = [&](const std::string& json_path, const std::string& message) {
    errors_.push_back({path, json_path, message});
  };
  // Each property table: an object of name -> value, read with the shared value readers.
  auto table = [&](const Json& t, const std::string& key, auto sample, auto&& store) {
    const std::string at = json_path_key(key);
    if (!t.is_object())
      return fail(at, std::string("expected an object of properties, got ") + json_kind(t));
    for (auto it = t.begin(); it != t.end(); ++it) {
      // Starting from the sample for each entry keeps a failed conversion from leaving anything in
      // the next one.
      decltype(sample) v = sample;
      std::string why;
      if (json_to_value(it.value(), v, why))
        store(it.key(), v);
      else
        fail(at + json_path_key(it.key()), why);
    }
  };
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    if (key == "shader") {
      std::string why;
      if (!json_to_value(v, m->shader, why)) fail("/shader", why);
    } else if (key == "colors") {
      table(v, key, Color(), [&](const std::string& k, const Color& c) { m->set_color(k, c); });
    } else if (key == "floats") {
      table(v, key, 0.0f, [&](const std::string& k, float f) { m->set_float(k, f); });
    } else if (key == "vectors") {
      table(v, key, vec4(0.0f), [&](const std::string& k, const vec4& x) { m->set_vector(k, x); });
    } else if (key == "textures") {
      table(v, key, std::string(),
            [&](const std::string& k, const std::string& s) { m->set_texture(k, s); });
    } else {
      fail(json_path_key(key),
           "unknown key '" + key + "' (a material has shader, colors, floats, vectors, textures)");
    }
  }
  // One bad entry rejects the whole material, but only after the loops have run through the file,
  // so one load reports the other problems too. With 3 errors already listed, a file with two bad
  // floats ends at 5 and gives null.
  return errors_.size() == errors_before ? m : nullptr;
}

MaterialLibrary& materials() {
  static MaterialLibrary library;
  return library;
}

}  // namespace eng
