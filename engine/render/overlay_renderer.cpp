// Drawing an overlay's triangles (see overlay_renderer.h).
#include "engine/render/overlay_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/render/gl.h"
#include "engine/render/gl_state.h"
#include "engine/render/shader.h"

namespace eng {

namespace {

// The overlay's screen pixels (y down) to clip space through u_screen = (2 / width, -2 / height).
constexpr const char* kVertex = R"(
in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position * u_screen + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

// The white 1 x 1 texture makes this product equal to the vertex colour, so untextured commands
// need no program of their own.
constexpr const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  o_color = v_color * texture(u_texture, v_uv);
}
)";

struct Texture {
  GLuint id = 0;
  uint64_t revision = 0;
  // The mark for the sweep in sync_textures: true while the current data still lists the picture.
  bool seen = false;
};

}  // namespace

struct OverlayRenderer::Gl {
  ShaderProgram program;
  int u_screen = -1;
  int u_texture = -1;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLuint white = 0;
  GlState state;
  std::map<uint64_t, Texture> textures;

  // These calls delete by name in the current context, so the context that made the objects has to
  // be current when the renderer is destroyed.
  ~Gl() {
    for (auto& entry : textures) glDeleteTextures(1, &entry.second.id);
    if (white) glDeleteTextures(1, &white);
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
  }

  // Leaves the new texture bound without telling GlState. In draw that is harmless only because
  // sync_textures runs right after forget(), before a texture is remembered.
  static GLuint make_texture(int w, int h, const uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Only level 0 is uploaded, so the filter must be one without mipmaps; GL's default minifying
    // filter would make the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
  }

  // Uploads the pictures that are new or changed, drops the ones the overlay no longer has.
  void sync_textures(const OverlayDrawData& data) {
    for (auto& entry : textures) entry.second.seen = false;
    for (const OverlayImage& image : data.images) {
      // Id 0 is kept for untextured commands. A picture skipped here stays unseen, so the sweep
      // below also deletes a texture it had from earlier, and commands naming it are drawn with
      // white.
      if (image.id == 0 || !image.rgba || image.width <= 0 || image.height <= 0 ||
          image.rgba->size() < static_cast<size_t>(image.width) * image.height * 4)
        continue;
      Texture& t = textures[image.id];
      t.seen = true;
      // Only a different revision counts, not a higher one. The texture is then made anew, so the
      // picture may change its size along with its pixels.
      if (t.id && t.revision == image.revision) continue;
      if (t.id) glDeleteTextures(1, &t.id);
      t.id = make_texture(image.width, image.height, image.rgba->data());
      t.revision = image.revision;
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.seen) {
        ++it;
        continue;
      }
      glDeleteTextures(1, &it->second.id);
      it = textures.erase(it);
    }
  }
};

OverlayRenderer::OverlayRenderer() = default;
OverlayRenderer::~OverlayRenderer() = default;

// Builds into a local Gl and stores it only at the end, so after a failed first init gl_ is still
// null and draw returns empty stats.
bool OverlayRenderer::init(std::string* error) {
  auto gl = std::make_unique<Gl>();
  std::string why;
  // The order of the attribute names gives the locations 0, 1 and 2 used by the pointers below.
  if (!gl->program.build(kVertex, kFragment, {}, {"a_position", "a_uv", "a_color"}, &why)) {
    if (error) *error = "overlay program: " + why;
    return false;
  }
  gl->u_screen = gl->program.uniform("u_screen");
  gl->u_texture = gl->program.uniform("u_texture");
  glGenVertexArrays(1, &gl->vao);
  glGenBuffers(1, &gl->vbo);
  glGenBuffers(1, &gl->ibo);
  // The vertex array has to be bound first: it records the index buffer binding and the attribute
  // pointers that follow.
  glBindVertexArray(gl->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl->vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl->ibo);
  const auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(OverlayVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(OverlayVertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(OverlayVertex, color)));
  glBindVertexArray(0);
  const uint8_t white[4] = {255, 255, 255, 255};
  gl->white = Gl::make_texture(1, 1, white);
  glBindTexture(GL_TEXTURE_2D, 0);
  gl_ = std::move(gl);
  return true;
}

OverlayDrawStats OverlayRenderer::draw(const OverlayDrawData& data, FrameTarget t) {
  OverlayDrawStats stats;
  // Returning before sync_textures means that pictures stay on the GPU while the overlay is empty
  // and are only updated or dropped at the next real draw.
  if (!gl_ || data.empty() || t.width <= 0 || t.height <= 0 || data.display_size.x <= 0.0f ||
      data.display_size.y <= 0.0f || data.vertices.empty() || data.indices.empty())
    return stats;
  Gl& gl = *gl_;
  // Whatever drew before (the UI) used state of its own.
  GlState& state = gl.state;
  state.forget();
  gl.sync_textures(data);

  glViewport(0, 0, t.width, t.height);
  state.use_program(gl.program.id());
  // On an 800 x 600 screen the vertex shader sends (0, 0) to (-1, 1) and (800, 600) to (1, -1).
  // The target's size plays no part, which is what scales the layout to it.
  glUniform2f(gl.u_screen, 2.0f / data.display_size.x, -2.0f / data.display_size.y);
  glUniform1i(gl.u_texture, 0);
  state.bind_vertex_array(gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.vertices.size() * sizeof(OverlayVertex)),
               data.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
               GL_STREAM_DRAW);
  state.depth_test(false);
  state.cull(false);
  state.blend(true);
  state.scissor_test(true);

  // The overlay's screen to target pixels; the scissor counts from the bottom left.
  const float sx = static_cast<float>(t.width) / data.display_size.x;
  const float sy = static_cast<float>(t.height) / data.display_size.y;
  const size_t index_count = data.indices.size();
  for (const OverlayCommand& c : data.commands) {
    if (c.index_count == 0 || c.first_index >= index_count) continue;
    // Cuts a command that runs past the index buffer: with 90 indices, first_index 84 and
    // index_count 12 draw 6. The check above keeps the subtraction from wrapping below zero.
    const uint32_t count =
        std::min<uint32_t>(c.index_count, static_cast<uint32_t>(index_count - c.first_index));
    // Rounding outwards keeps partly covered pixels. At a scale of 2.5, a clip from 3 to 9 becomes
    // 7.5 to 22.5 and then 7 to 23. Clamping to the target also keeps the sizes given to glScissor
    // from being negative.
    const int x0 = std::max(0, static_cast<int>(std::floor(c.clip.x * sx)));
    const int x1 = std::min(t.width, static_cast<int>(std::ceil(c.clip.z * sx)));
    const int y0 = std::max(0, static_cast<int>(std::floor(c.clip.y * sy)));
    const int y1 = std::min(t.height, static_cast<int>(std::ceil(c.clip.w * sy)));
    if (x1 <= x0 || y1 <= y0) continue;
    // In a target 600 high, a clip from y 100 to 250 starts at 600 - 250 = 350 from the bottom and
    // is 150 high.
    glScissor(x0, t.height - y1, x1 - x0, y1 - y0);
    const auto found = gl.textures.find(c.texture);
    state.bind_texture(found != gl.textures.end() ? found->second.id : gl.white);
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<size_t>(c.first_index) * sizeof(uint32_t)));
    ++stats.draw_calls;
    stats.triangles += static_cast<int>(count / 3);
  }
  state.scissor_test(false);
  state.bind_vertex_array(0);
  return stats;
}

}  // namespace eng
