// Compiling and linking GLSL ES programs with readable errors.
#include "engine/render/shader.h"

#include "engine/render/gl.h"

namespace eng {

namespace {

// The reported length counts the terminating NUL, so the loop at the end strips it along with
// trailing newlines; an object without a log gives an empty string.
std::string info_log(GLuint object, bool program) {
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    if (program)
      glGetProgramInfoLog(object, length, nullptr, log.data());
    else
      glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

// Returns 0 on failure with the shader object already deleted, so the caller has nothing to free.
GLuint compile(GLenum stage, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (error)
      *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader: " + info_log(s, false);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

// A failed build returns before the members change, so a program built earlier stays usable along
// with its cached locations.
bool ShaderProgram::build(std::string_view vertex_source, std::string_view fragment_source,
                          const std::vector<std::string>& defines,
                          const std::vector<std::string>& attribute_names, std::string* error) {
  // The version directive has to come before everything else in the source, so the defines follow
  // it. Both stages get the same head.
  std::string head = "#version 300 es\nprecision highp float;\n";
  for (const std::string& d : defines) head += "#define " + d + " 1\n";
  GLuint vs = compile(GL_VERTEX_SHADER, head + std::string(vertex_source), error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, head + std::string(fragment_source), error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Bindings take effect only at link time, so they must precede glLinkProgram. A layout(location)
  // in the source overrides them.
  for (size_t i = 0; i < attribute_names.size(); ++i)
    glBindAttribLocation(p, static_cast<GLuint>(i), attribute_names[i].c_str());
  glLinkProgram(p);
  // While attached, the shaders are only marked for deletion; they go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "link: " + info_log(p, true);
    glDeleteProgram(p);
    return false;
  }
  if (id_) glDeleteProgram(id_);
  id_ = p;
  // Cached locations belong to the replaced program.
  uniforms_.clear();
  return true;
}

int ShaderProgram::uniform(const std::string& name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const int loc = glGetUniformLocation(id_, name.c_str());
  // A -1 is cached too, so an absent name is queried once per build.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace eng
