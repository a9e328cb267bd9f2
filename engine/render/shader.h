// GLSL ES 3.00 program helpers: compile a vertex + fragment pair with a list of #defines (the
// skinned and clipped variants of one look share their source), and look uniforms up by name
// once. The renderer owns every program; UI drawing uses the same helpers.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Sources start at their first line of code: "#version 300 es", the precision line and one
  // "#define NAME 1" per define are put in front. Attributes are bound to the locations of
  // attribute_names in order. On failure *error names the stage and carries the driver's log.
  bool build(std::string_view vertex_source, std::string_view fragment_source,
             const std::vector<std::string>& defines,
             const std::vector<std::string>& attribute_names, std::string* error);
  unsigned id() const { return id_; }
  // -1 when the program has no active uniform of that name (drivers drop unused ones). A lookup
  // by name: the renderers take each location once after building, never per draw.
  int uniform(const std::string& name);

 private:
  unsigned id_ = 0;
  std::unordered_map<std::string, int> uniforms_;
};

}  // namespace eng
