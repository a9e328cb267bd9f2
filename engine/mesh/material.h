// Materials: a shader name plus named colour, float, vector and texture properties that game code
// reads and writes by name ("_MidColor", "_Transparency", "_PlanePosition", "_Texture"). The
// renderer will read the same names; until it exists a property is only stored and read back.
// Materials are shared as std::shared_ptr<Material>: renderers hold them, MaterialLibrary loads
// them from content/materials/<name>.json, and a renderer's material() makes per-renderer
// instances with clone().
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/data_error.h"
#include "engine/math/math.h"

namespace eng {

class Material {
 public:
  std::string name;
  std::string shader;

  Material() = default;
  explicit Material(std::string n, std::string shader_name = {})
      : name(std::move(n)), shader(std::move(shader_name)) {}

  void set_color(std::string_view prop, const Color& c);
  // White when the material has no such colour.
  Color get_color(std::string_view prop) const;
  bool has_color(std::string_view prop) const;

  void set_float(std::string_view prop, float v);
  // 0 when the material has no such float.
  float get_float(std::string_view prop) const;
  bool has_float(std::string_view prop) const;

  void set_vector(std::string_view prop, const vec4& v);
  // Zero when the material has no such vector.
  vec4 get_vector(std::string_view prop) const;
  bool has_vector(std::string_view prop) const;

  // Textures are named in content; the renderer resolves the names.
  void set_texture(std::string_view prop, std::string texture);
  // Empty when the material has no such texture.
  std::string get_texture(std::string_view prop) const;
  bool has_texture(std::string_view prop) const;

  // Every property by name, for inspection and for the developer menu.
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, vec4, std::less<>>& vectors() const { return vectors_; }
  const std::map<std::string, std::string, std::less<>>& textures() const { return textures_; }

  // A new material with the same shader and properties under another name.
  std::shared_ptr<Material> clone(std::string new_name) const;
  // Takes over every property (and the shader) of other, keeping this material's name.
  void copy_properties_from(const Material& other);

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, vec4, std::less<>> vectors_;
  std::map<std::string, std::string, std::less<>> textures_;
};

// Materials by name from content_root/materials/<name>.json, each loaded once on first use:
//
//   {"shader": "track",
//    "colors": {"_ColorMain": {"r": 1, "g": 0.5, "b": 0.2}},
//    "floats": {"_Transparency": 0.4},
//    "vectors": {"_LightPosVector": {"x": 0, "y": 10, "z": 0, "w": 1}},
//    "textures": {"_Texture": "floor"}}
//
// Every key is optional; any other key, or a value of the wrong kind, is an error naming the file,
// the JSON path and what was expected. A file with errors gives no material (get returns null and
// the problem is listed once in errors()); the material's name is the name asked for.
class MaterialLibrary {
 public:
  MaterialLibrary() = default;
  explicit MaterialLibrary(std::string content_root) : root_(std::move(content_root)) {}

  // Forgets every loaded material and error: names load again from the new root.
  void set_content_root(std::string content_root);
  const std::string& content_root() const { return root_; }

  // The material, or null when there is none of that name or its file has errors.
  std::shared_ptr<Material> get(std::string_view name);
  // Makes a material known under its name without a file (generated or test materials); it
  // replaces any loaded one of that name.
  void add(std::shared_ptr<Material> material);
  // True when get(name) would give a material (loads it to find out).
  bool contains(std::string_view name) { return get(name) != nullptr; }
  std::string path_of(std::string_view name) const;

  const std::vector<DataError>& errors() const { return errors_; }
  void clear();

 private:
  std::shared_ptr<Material> load(std::string_view name);

  std::string root_;
  // A null entry remembers a name that failed, so it is reported once.
  std::map<std::string, std::shared_ptr<Material>, std::less<>> loaded_;
  std::vector<DataError> errors_;
};

// The process-wide library that renderers resolve their material names through. Its content root
// starts empty (paths relative to the working directory) until the app or a test sets it.
MaterialLibrary& materials();

}  // namespace eng
