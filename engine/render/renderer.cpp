// Turning the frame's draw lists into GL calls. World space is left-handed (Y up, Z forward, X
// right) and a triangle's front is where cross(b - a, c - a) points, so seen from the front a
// triangle runs clockwise on screen: glFrontFace(GL_CW).
#include "engine/render/renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/decal_projector.h"
#include "engine/render/gl.h"
#include "engine/render/gl_state.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/overlay_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/shaders.h"
#include "engine/render/sprite_renderer.h"

#include "engine/render/ui_renderer.h"
#include "engine/ui/canvas.h"

namespace eng {

namespace {

// The GL copy of one mesh. The weak owner does not keep the mesh alive: it tells gpu_mesh whether
// the entry still belongs to the mesh at that address, and collect_garbage when the buffers can
// go. revision is the one last uploaded.
struct GpuMesh {
  std::weak_ptr<Mesh> owner;
  uint64_t revision = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<std::pair<size_t, GLsizei>> submeshes;  // byte offset, index count
  bool normals = false, uvs = false, colors = false, skin = false;
};

struct ColoredVertex {
  vec3 position;
  vec2 uv;
  Color color;
};

struct ColoredBatch {
  unsigned texture = 0;
  GLint first = 0;
  GLsizei count = 0;
  bool decal = false;
};

template <class T>
GLsizeiptr bytes(const std::vector<T>& v) {
  return static_cast<GLsizeiptr>(v.size() * sizeof(T));
}

// Uniforms set by location: -1 (a uniform the program does not have) is ignored by GL.
void set(int location, const Color& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }
void set(int location, const vec3& v) { glUniform3f(location, v.x, v.y, v.z); }
void set(int location, const vec4& v) { glUniform4f(location, v.x, v.y, v.z, v.w); }
void set(int location, float f) { glUniform1f(location, f); }
void set(int location, const mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]); }

// Every uniform the mesh and coloured programs take, looked up once after linking; each program
// has a subset, the rest stay -1.
struct Uniforms {
  int view_projection, camera_position, fog_color, fog, time, texture;
  int model, normal_matrix, bones;
  int color_main, mid_color, highlight_color, light_direction, light_color, ambient;
  int plane_position, plane_normal, cut_color;
  int bg1, bg2, bg3, shallow, deep, foam, transparency;

  void look_up(ShaderProgram& p) {
    view_projection = p.uniform("u_view_projection");
    camera_position = p.uniform("u_camera_position");
    fog_color = p.uniform("u_fog_color");
    fog = p.uniform("u_fog");
    time = p.uniform("u_time");
    texture = p.uniform("u_texture");
    model = p.uniform("u_model");
    normal_matrix = p.uniform("u_normal_matrix");
    bones = p.uniform("u_bones");
    color_main = p.uniform("u_color_main");
    mid_color = p.uniform("u_mid_color");
    highlight_color = p.uniform("u_highlight_color");
    light_direction = p.uniform("u_light_direction");
    light_color = p.uniform("u_light_color");
    ambient = p.uniform("u_ambient");
    plane_position = p.uniform("u_plane_position");
    plane_normal = p.uniform("u_plane_normal");
    cut_color = p.uniform("u_cut_color");
    bg1 = p.uniform("u_bg1");
    bg2 = p.uniform("u_bg2");
    bg3 = p.uniform("u_bg3");
    shallow = p.uniform("u_shallow");
    deep = p.uniform("u_deep");
    foam = p.uniform("u_foam");
    transparency = p.uniform("u_transparency");
  }
};

struct Program {
  ShaderProgram shader;
  Uniforms u{};
  // The camera pass whose frame-wide uniforms the program holds now.
  uint64_t frame_uniforms_pass = 0;
};

Color color_or(const Material& m, const char* name, const Color& fallback) {
  return m.has_color(name) ? m.get_color(name) : fallback;
}

Color main_color(const Material& m) {
  if (m.has_color("_ColorMain")) return m.get_color("_ColorMain");
  return color_or(m, "_Color", Color::white());
}

}  // namespace

struct FrameRenderer::Gl {
  Program toon, toon_skinned, unlit, unlit_skinned, sky, water, fog_plane, colored;
  GlState state;
  // Counts camera passes, so a program is given a pass's uniforms once.
  uint64_t pass_serial = 0;
  // The constant attribute values meshes without normals, uvs, colours or bone weights draw with
  // (attribute values are undefined after a draw that read the attribute from an array).
  bool constant_set[shaders::kBoneWeight + 1] = {};
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  size_t uploads = 0;
  uint64_t frames = 0;
  GLuint colored_vao = 0, colored_vbo = 0;
  std::vector<ColoredVertex> colored_vertices;
  std::vector<ColoredBatch> colored_batches;
  std::vector<mat4> bones;
  // CPU bakes for skinned meshes with more bones than the shader takes.
  std::unordered_map<const SkinnedMeshRenderer*, std::shared_ptr<Mesh>> bakes;

  // Frame-wide lighting and fog.
  vec3 light_towards{0.0f};
  vec3 light_color{1.0f};
  vec3 ambient{0.0f};
  Color fog_color;
  // x is 1 with fog on and 0 with it off, y is the start distance and z the end distance.
  vec3 fog{0.0f};
  float time = 0.0f;

  ~Gl() {
    for (auto& [mesh, g] : meshes) release(g);
    if (colored_vbo) glDeleteBuffers(1, &colored_vbo);
    if (colored_vao) glDeleteVertexArrays(1, &colored_vao);
  }

  // GlState is told first, so that it forgets a name GL may hand out again. With the names zeroed,
  // a second release does nothing and gpu_mesh sees the entry as not uploaded.
  void release(GpuMesh& g) {
    if (g.vao) {
      state.vertex_array_deleted(g.vao);
      glDeleteVertexArrays(1, &g.vao);
    }
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g.vao = g.vbo = g.ibo = 0;
  }

  // Returns the mesh's buffers, uploading them when the entry is new, the revision differs or the
  // address now holds another mesh. An upload binds the new vertex array, so a caller binds the
  // one it draws with after this call.
  GpuMesh& gpu_mesh(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    // A mesh at the address of a freed one is a different mesh.
    const bool same_owner =
        !g.owner.owner_before(mesh) && !mesh.owner_before(g.owner) && !g.owner.expired();
    // When neither pointer orders before the other, both share one control block. A new entry's
    // empty owner counts as expired, so it is uploaded.
    if (g.vao && same_owner && g.revision == mesh->revision()) return g;
    release(g);
    upload(*mesh, g);
    g.owner = mesh;
    g.revision = mesh->revision();
    ++uploads;
    return g;
  }

  // Packs the attributes in blocks, not interleaved: all positions, then all normals, and so on.
  // An optional array is used only when it has exactly one element per vertex; one of another
  // length is treated as absent, so a draw cannot read past its block.
  void upload(const Mesh& m, GpuMesh& g) {
    const size_t n = m.vertex_count();
    g.normals = m.normals.size() == n && n > 0;
    g.uvs = m.uv.size() == n && n > 0;
    g.colors = m.colors.size() == n && n > 0;
    g.skin = m.bone_weights.size() == n && n > 0;
    std::vector<float> data;
    data.reserve(n * 24);
    auto push3 = [&](const vec3& v) { data.insert(data.end(), {v.x, v.y, v.z}); };
    for (const vec3& v : m.vertices) push3(v);
    // Each of these offsets counts floats from the start of the buffer. For 100 vertices with
    // normals and uvs, normal_at is 300, uv_at 600 and color_at 800.
    const size_t normal_at = data.size();
    if (g.normals)
      for (const vec3& v : m.normals) push3(v);
    const size_t uv_at = data.size();
    if (g.uvs)
      for (const vec2& v : m.uv) data.insert(data.end(), {v.x, v.y});
    const size_t color_at = data.size();
    if (g.colors)
      for (const Color& c : m.colors) data.insert(data.end(), {c.r, c.g, c.b, c.a});
    const size_t bone_at = data.size();
    if (g.skin) {
      for (const BoneWeight& w : m.bone_weights)
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<float>(w.index[i]));
    }
    const size_t weight_at = data.size();
    if (g.skin)
      for (const BoneWeight& w : m.bone_weights)
        data.insert(data.end(), {w.weight[0], w.weight[1], w.weight[2], w.weight[3]});

    std::vector<uint32_t> indices;
    g.submeshes.clear();
    for (const auto& s : m.submeshes) {
      // The offset is taken before the indices are appended: submeshes of 6 and 9 indices start at
      // bytes 0 and 24.
      g.submeshes.emplace_back(indices.size() * sizeof(uint32_t), static_cast<GLsizei>(s.size()));
      indices.insert(indices.end(), s.begin(), s.end());
    }
    glGenVertexArrays(1, &g.vao);
    // The vertex array is bound before the buffers because it records the index buffer binding and
    // the attribute pointers. Going through state keeps the remembered array right for the draw
    // that follows.
    state.bind_vertex_array(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, bytes(data), data.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes(indices), indices.data(), GL_STATIC_DRAW);
    auto attrib = [](GLuint loc, int size, size_t float_offset) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, size, GL_FLOAT, GL_FALSE, 0,
                            reinterpret_cast<const void*>(float_offset * sizeof(float)));
    };
    attrib(shaders::kPosition, 3, 0);
    if (g.normals) attrib(shaders::kNormal, 3, normal_at);
    if (g.uvs) attrib(shaders::kUv, 2, uv_at);
    if (g.colors) attrib(shaders::kColor, 4, color_at);
    if (g.skin) {
      attrib(shaders::kBoneIndex, 4, bone_at);
      attrib(shaders::kBoneWeight, 4, weight_at);
    }
  }

  // Drops the buffers of meshes nobody holds any more.
  void collect_garbage() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.owner.expired()) {
        release(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Sky, water and fog plane have one program each, so skinned matters only for unlit and toon.
  // Toon leaves the switch to share the last return.
  Program& program_for(ShaderKind k, bool skinned) {
    switch (k) {
      case ShaderKind::Unlit: return skinned ? unlit_skinned : unlit;
      case ShaderKind::Sky: return sky;
      case ShaderKind::Water: return water;
      case ShaderKind::FogPlane: return fog_plane;
      case ShaderKind::Toon: break;
    }
    return skinned ? toon_skinned : toon;
  }

  // Makes p the program in use with the pass's frame-wide uniforms.
  void use(Program& p, const CameraPass& pass) {
    state.use_program(p.shader.id());
    // Uniform values stay with the program object, so coming back to a program within a pass needs
    // no new upload, even after state.forget(). render raises pass_serial before a pass draws, so
    // the 0 of a new Program never matches.
    if (p.frame_uniforms_pass == pass_serial) return;
    p.frame_uniforms_pass = pass_serial;
    set(p.u.view_projection, pass.projection * pass.view);
    set(p.u.camera_position, pass.position);
    set(p.u.fog_color, fog_color);
    set(p.u.fog, fog);
    set(p.u.time, time);
  }

  // Before a draw: the constant values of the attributes the mesh has no array for. After it, the
  // ones it had arrays for are unknown.
  void set_constant_attributes(bool normals, bool uvs, bool colors, bool skin) {
    // A draw with a normal array clears the flag for kNormal, so the next draw without one sets
    // (0, 1, 0) again, and further ones skip the call. The other attributes work alike.
    if (!normals && !constant_set[shaders::kNormal])
      glVertexAttrib3f(shaders::kNormal, 0.0f, 1.0f, 0.0f);
    if (!uvs && !constant_set[shaders::kUv]) glVertexAttrib2f(shaders::kUv, 0.0f, 0.0f);
    if (!colors && !constant_set[shaders::kColor])
      glVertexAttrib4f(shaders::kColor, 1.0f, 1.0f, 1.0f, 1.0f);
    if (!skin && !constant_set[shaders::kBoneWeight])
      glVertexAttrib4f(shaders::kBoneWeight, 0.0f, 0.0f, 0.0f, 0.0f);
    constant_set[shaders::kNormal] = !normals;
    constant_set[shaders::kUv] = !uvs;
    constant_set[shaders::kColor] = !colors;
    constant_set[shaders::kBoneWeight] = !skin;
  }

  void draw_mesh_pass(const std::vector<MeshDraw>& draws, const CameraPass& pass,
                      TextureCache& textures, RenderStats& stats, bool transparent, bool sky_pass);

  // Where the mesh stands in the world.
  static vec4 d_origin(const MeshDraw& d) { return d.model[3]; }

  void set_material(const Uniforms& u, const MeshDraw& d, TextureCache& textures) {
    const Material& m = *d.material;
    switch (d.kind) {
      case ShaderKind::Toon: {
        // Either colour alone is enough: runner materials name only their mid colour, track ones
        // only their main colour; the other band is made from it.
        const bool has_main = m.has_color("_ColorMain") || m.has_color("_Color");
        const bool has_mid = m.has_color("_MidColor");
        const Color mid_given = m.get_color("_MidColor");
        // A mid colour alone of 0.5 in a channel gives a main of 0.5 * 1.2 + 0.08 = 0.68, while
        // 0.8 gives 1.04, cut to 1. A main alone of (1, 0.5, 0.5) gives a mid of (0.72, 0.36,
        // 0.4): blue is darkened less than red and green.
        const Color main = has_main ? main_color(m)
                           : has_mid
                               ? Color(std::min(1.0f, mid_given.r * 1.2f + 0.08f),
                                       std::min(1.0f, mid_given.g * 1.2f + 0.08f),
                                       std::min(1.0f, mid_given.b * 1.2f + 0.08f), mid_given.a)
                               : Color::white();
        const Color mid =
            has_mid ? mid_given : Color(main.r * 0.72f, main.g * 0.72f, main.b * 0.8f, 1.0f);
        set(u.color_main, main);
        set(u.mid_color, mid);
        set(u.highlight_color,
            m.has_color("_SpecColor") ? m.get_color("_SpecColor") : Color::clear());
        // "_LightPosVector" with w = 1 is a light point the game moves around the player (the light
        // comes from it towards the mesh); with w = 0 it is a direction.
        vec3 towards = light_towards;
        if (m.has_vector("_LightPosVector")) {
          const vec4 v = m.get_vector("_LightPosVector");
          const vec3 to_light = v.w > 0.5f ? vec3(v) - vec3(d_origin(d)) : vec3(v);
          // A vector too short to normalise leaves the scene light's direction in place, which
          // avoids a division by zero.
          if (glm::length(to_light) > 1e-6f) towards = glm::normalize(to_light);
        }
        set(u.light_direction, towards);
        set(u.light_color, light_color);
        set(u.ambient, ambient);
        const vec3 normal = vec3(m.get_vector("_PlaneNormal"));
        // Clipping needs a plane normal of some length; the switch travels in w of the plane
        // position. draw_mesh_pass repeats this test to turn culling off, so the two conditions
        // have to stay alike.
        const bool clip = m.has_vector("_PlaneNormal") && glm::length(normal) > 1e-6f;
        set(u.plane_position, vec4(vec3(m.get_vector("_PlanePosition")), clip ? 1.0f : 0.0f));
        set(u.plane_normal, clip ? glm::normalize(normal) : vec3(0.0f, 1.0f, 0.0f));
        set(u.cut_color, color_or(m, "_CutColor", Color(0.9f, 0.2f, 0.25f, 1.0f)));
        break;
      }
      case ShaderKind::Unlit: set(u.color_main, main_color(m)); break;
      case ShaderKind::Sky:
        set(u.bg1, color_or(m, "_BgColor1", Color(0.55f, 0.75f, 0.95f)));
        set(u.bg2, color_or(m, "_BgColor2", Color(0.75f, 0.88f, 1.0f)));
        set(u.bg3, color_or(m, "_BgColor3", Color(0.35f, 0.6f, 0.95f)));
        break;
      case ShaderKind::Water:
        set(u.shallow, color_or(m, "_DepthGradientShallow", Color(0.33f, 0.85f, 0.9f)));
        set(u.deep, color_or(m, "_DepthGradientDeep", Color(0.09f, 0.4f, 0.75f)));
        set(u.foam, color_or(m, "_FoamColor", Color(1.0f, 1.0f, 1.0f, 0.8f)));
        break;
      case ShaderKind::FogPlane:
        set(u.color_main, main_color(m));
        set(u.transparency, m.has_float("_Transparency") ? m.get_float("_Transparency") : 0.5f);
        break;
    }
    // The bind runs for every shader kind, so a draw does not keep the texture of the material
    // before it.
    const auto texture = m.textures().find(std::string_view("_Texture"));
    state.bind_texture(
        textures.get(texture == m.textures().end() ? std::string_view() : texture->second));
  }
};

FrameRenderer::FrameRenderer() = default;
FrameRenderer::~FrameRenderer() = default;

size_t FrameRenderer::cached_mesh_count() const { return gl_ ? gl_->meshes.size() : 0; }
size_t FrameRenderer::mesh_uploads() const { return gl_ ? gl_->uploads : 0; }

// Builds into locals and moves them into the members at the end, so when a program, the UI or the
// overlay fails, gl_, ui_ and overlay_ keep what they had. While gl_ is null, render only resets
// its stats. Needs a current context.
bool FrameRenderer::init(std::string* error) {
  auto gl = std::make_unique<Gl>();
  // The names stand in location order, so this list and the shaders::k constants used for the
  // attribute pointers have to change together.
  const std::vector<std::string> attributes = {"a_position", "a_normal",     "a_uv",
                                               "a_color",    "a_bone_index", "a_bone_weight"};
  struct Build {
    Program* program;
    const char* vertex;
    const char* fragment;
    std::vector<std::string> defines;
    const char* what;
  };
  const Build builds[] = {
      {&gl->toon, shaders::mesh_vertex, shaders::toon_fragment, {}, "toon"},
      {&gl->toon_skinned,
       shaders::mesh_vertex,
       shaders::toon_fragment,
       {"SKINNED"},
       "toon (skinned)"},
      {&gl->unlit, shaders::mesh_vertex, shaders::unlit_fragment, {}, "unlit"},
      {&gl->unlit_skinned,
       shaders::mesh_vertex,
       shaders::unlit_fragment,
       {"SKINNED"},
       "unlit (skinned)"},
      {&gl->sky, shaders::mesh_vertex, shaders::sky_fragment, {}, "sky"},
      {&gl->water, shaders::mesh_vertex, shaders::water_fragment, {}, "water"},
      {&gl->fog_plane, shaders::mesh_vertex, shaders::fog_plane_fragment, {}, "fog plane"},
      {&gl->colored, shaders::colored_vertex, shaders::colored_fragment, {}, "lines and particles"},
  };
  for (const Build& b : builds) {
    std::string why;
    if (!b.program->shader.build(b.vertex, b.fragment, b.defines, attributes, &why)) {
      if (error) *error = std::string(b.what) + " program: " + why;
      return false;
    }
    b.program->u.look_up(b.program->shader);
    // Every program samples unit 0.
    glUseProgram(b.program->shader.id());
    glUniform1i(b.program->u.texture, 0);
  }
  glUseProgram(0);
  glGenVertexArrays(1, &gl->colored_vao);
  glGenBuffers(1, &gl->colored_vbo);
  glBindVertexArray(gl->colored_vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl->colored_vbo);
  const auto stride = static_cast<GLsizei>(sizeof(ColoredVertex));
  glEnableVertexAttribArray(shaders::kPosition);
  glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ColoredVertex, position)));
  glEnableVertexAttribArray(shaders::kUv);
  glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ColoredVertex, uv)));
  glEnableVertexAttribArray(shaders::kColor);
  glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ColoredVertex, color)));
  glBindVertexArray(0);
  textures_.set_content_root(materials().content_root());
  textures_.init();
  auto ui = std::make_unique<UiRenderer>();
  if (!ui->init(error)) return false;
  // The callback holds this object's address, so the FrameRenderer must not move while ui_ is
  // alive.
  ui->sprite_texture = [this](const std::string& sprite) { return textures_.get(sprite); };
  auto overlay = std::make_unique<OverlayRenderer>();
  if (!overlay->init(error)) return false;
  ui_ = std::move(ui);
  overlay_ = std::move(overlay);
  gl_ = std::move(gl);
  return true;
}

// Builds the draw lists, works out the frame-wide light and fog, clears the whole target, runs the
// camera passes, then overlay_passes, the UI and last the top overlay. Before a successful init,
// or with an empty target, it only zeroes the stats.
void FrameRenderer::render(World& world, FrameTarget t) {
  stats_ = {};
  if (!gl_ || t.width <= 0 || t.height <= 0) return;
  Gl& gl = *gl_;
  build_draw_lists(world, t, list_);

  const Light* light = find_main_light(world);
  // A light's direction is the way it travels, while the material code wants the way back towards
  // it, hence the minus. Without a light a fixed direction from above and a white light colour are
  // used.
  gl.light_towards =
      light ? -glm::normalize(light->direction()) : glm::normalize(vec3(0.35f, 0.8f, -0.5f));
  gl.light_color =
      light ? vec3(light->color.r, light->color.g, light->color.b) * light->intensity : vec3(1.0f);
  // Its member initialisers stand in when the world has no settings, so the default look is
  // defined in one place, light.h.
  const RenderSettings defaults;
  const RenderSettings* settings = find_render_settings(world);
  if (!settings) settings = &defaults;
  gl.ambient =
      vec3(settings->ambient_color.r, settings->ambient_color.g, settings->ambient_color.b);
  gl.fog_color = settings->fog_color;
  gl.fog = vec3(settings->fog ? 1.0f : 0.0f, settings->fog_start, settings->fog_end);
  gl.time = static_cast<float>(world.time().time());

  // Whatever ran since the last frame (the UI, other rooms' passes) may have changed any of it.
  GlState& state = gl.state;
  state.forget();
  std::fill(std::begin(gl.constant_set), std::end(gl.constant_set), false);
  glFrontFace(GL_CW);
  glDepthFunc(GL_LEQUAL);
  // glClear obeys the scissor rectangle and the depth mask. With scissoring left on or depth
  // writes left off, parts of the previous frame's colour or depth would survive the clear below.
  state.scissor_test(false);
  glViewport(0, 0, t.width, t.height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  state.depth_write(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Canvases drawn under the cameras from some depth on go in just before the first pass of that
  // depth or more; every other canvas (and one whose depth no camera reaches) goes over them all.
  const std::vector<Canvas*> canvases = world.find_objects_of_type<Canvas>();
  const bool any_under = std::any_of(canvases.begin(), canvases.end(), [](const Canvas* c) {
    return c->under_cameras && !c->world_space();
  });
  auto draw_ui = [&](const UiCanvasFilter& include) {
    if (!ui_) return;
    const UiDrawStats ui = ui_->draw(world, t, include);
    stats_.ui_draw_calls += ui.draw_calls;
    stats_.draw_calls += ui.draw_calls;
    stats_.triangles += ui.triangles;
  };
  // Each under canvas belongs to the first pass whose depth reaches its own.
  auto under_before = [&](const Canvas& c, size_t pass) {
    if (!c.under_cameras || c.world_space()) return false;
    const int depth = list_.passes[pass].camera->depth;
    // With camera depths 0 and 10, a canvas at -1 or 0 goes before pass 0, one at 5 or 10 before
    // pass 1, and one at 11 is left to the last draw_ui. This relies on passes in rising depth
    // order; otherwise a canvas could match twice.
    return c.under_camera_depth <= depth &&
           (pass == 0 || c.under_camera_depth > list_.passes[pass - 1].camera->depth);
  };

  for (size_t index = 0; index < list_.passes.size(); ++index) {
    CameraPass& pass = list_.passes[index];
    if (any_under && std::any_of(canvases.begin(), canvases.end(), [&](const Canvas* c) {
          return c->enabled() && under_before(*c, index);
        })) {
      glViewport(0, 0, t.width, t.height);
      state.scissor_test(false);
      draw_ui([&](const Canvas& c) { return under_before(c, index); });
      // The UI drew with its own state; start this pass from a clean slate.
      state.forget();
      std::fill(std::begin(gl.constant_set), std::end(gl.constant_set), false);
      glFrontFace(GL_CW);
      glDepthFunc(GL_LEQUAL);
    }
    // The skip comes after the canvases: under_before ties each of them to one pass, so no later
    // pass would draw those of an empty one.
    if (pass.width <= 0 || pass.height <= 0) continue;
    ++stats_.cameras;
    // A new serial makes the frame-wide uniforms of every program out of date, so use() sends this
    // pass's matrices the first time each is needed.
    ++gl.pass_serial;
    glViewport(pass.x, pass.y, pass.width, pass.height);
    // The viewport does not limit glClear but the scissor does; without it the clear below would
    // wipe the rectangles of other cameras.
    glScissor(pass.x, pass.y, pass.width, pass.height);
    state.scissor_test(true);
    const Color bg = pass.camera->background;
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    state.depth_write(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    state.depth_test(true);

    // The sky leaves depth unwritten, so it never hides a mesh drawn later. Opaque meshes then
    // fill the depth buffer, and transparent ones come after them so that they blend over what
    // lies behind and are hidden by what lies in front.
    gl.draw_mesh_pass(pass.sky, pass, textures_, stats_, false, true);
    gl.draw_mesh_pass(pass.opaque, pass, textures_, stats_, false, false);
    gl.draw_mesh_pass(pass.transparent, pass, textures_, stats_, true, false);

    // Lines, particles, sprites and decals: camera-facing quads in one buffer.
    gl.colored_vertices.clear();
    gl.colored_batches.clear();
    // The first two columns of the inverse view matrix are the camera's right and up axes in world
    // space, the plane in which billboards are laid.
    const mat4 view_inverse = glm::inverse(pass.view);
    const vec3 cam_right = vec3(view_inverse[0]), cam_up = vec3(view_inverse[1]);
    // uv: the texture rectangle across the quad (lower-left corner, size).
    auto quad = [&gl](const vec3& c, const vec3& ax, const vec3& ay, const Color& col,
                      const vec4& uv = vec4(0.0f, 0.0f, 1.0f, 1.0f)) {
      const vec3 p00 = c - ax - ay, p10 = c + ax - ay, p11 = c + ax + ay, p01 = c - ax + ay;
      const vec2 t00(uv.x, uv.y), t11(uv.x + uv.z, uv.y + uv.w);
      gl.colored_vertices.insert(gl.colored_vertices.end(), {{p00, t00, col},
                                                             {p10, {t11.x, t00.y}, col},
                                                             {p11, t11, col},
                                                             {p00, t00, col},
                                                             {p11, t11, col},
                                                             {p01, {t00.x, t11.y}, col}});
    };
    auto batch = [&gl](unsigned texture, bool decal) {
      const auto at = static_cast<GLint>(gl.colored_vertices.size());
      // A new batch is opened only when the texture or the decal flag differs from the last one's;
      // otherwise the last batch grows. Vertices must be added between batch() and close_batch(),
      // which sets the count.
      if (gl.colored_batches.empty() || gl.colored_batches.back().texture != texture ||
          gl.colored_batches.back().decal != decal)
        gl.colored_batches.push_back({texture, at, 0, decal});
    };
    auto close_batch = [&gl]() {
      ColoredBatch& b = gl.colored_batches.back();
      // The count runs from the batch's start, not from the latest batch() call: two sprites
      // sharing a texture from vertex 12 on give counts of 6 and then 12, so one draw covers both.
      b.count = static_cast<GLsizei>(gl.colored_vertices.size()) - b.first;
    };

    for (DecalProjector* d : pass.decals) {
      float distance = 0.0f;
      if (!decal_surface(*d, pass, &distance)) continue;
      const Object* o = d->object();
      batch(textures_.get(d->texture), true);
      const vec3 fwd = o->forward();
      // The quad is placed 0.01 short of the surface, on the projector's side. Together with the
      // polygon offset below this keeps it from fighting with the surface over depth.
      quad(o->position() + fwd * (distance - 0.01f), o->right() * (d->size.x * 0.5f),
           o->up() * (d->size.y * 0.5f), d->color.with_alpha(d->color.a * clamp01(d->fade)),
           d->uv_rect);
      close_batch();
    }
    for (SpriteRenderer* s : pass.sprites) {
      const Object* o = s->object();
      const vec3 scale = o->world_scale();
      // quad takes half extents, hence the 0.5. A billboard swaps the object's axes for the
      // camera's but keeps the object's scale.
      const vec3 ax = (s->billboard ? cam_right : o->right()) * (s->size.x * 0.5f * scale.x);
      const vec3 ay = (s->billboard ? cam_up : o->up()) * (s->size.y * 0.5f * scale.y);
      batch(textures_.get(s->texture), false);
      quad(o->position(), ax, ay, s->color);
      close_batch();
    }
    const unsigned white = textures_.get("white");
    for (LineRenderer* l : pass.lines) {
      const std::vector<vec3> pts = l->world_positions();
      // Holds the distance along the line to each point. Segments of 3 and 4 units give 0, 3 and
      // 7, so the middle point takes its width and colour at 3 / 7, about 0.43. When all points
      // coincide, the total becomes 1 and every point is evaluated at 0.
      std::vector<float> along(pts.size(), 0.0f);
      for (size_t i = 1; i < pts.size(); ++i)
        along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
      const float total = along.back() > 0.0f ? along.back() : 1.0f;
      std::vector<vec3> side(pts.size());
      for (size_t i = 0; i < pts.size(); ++i) {
        // The tangent runs from the previous point to the next, clamped at both ends. Each point
        // has a single side vector, shared by the two segments that meet there, so the ribbon has
        // no gap at a bend.
        const vec3 tangent = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
        // The cross product is perpendicular to the line and to the view direction, which turns
        // the ribbon's flat side to the camera. It vanishes where the line points at the camera or
        // points coincide, and cam_right takes over there.
        vec3 s = glm::cross(tangent, pass.position - pts[i]);
        const float len = glm::length(s);
        s = len > 1e-6f ? s / len : cam_right;
        side[i] = s * (l->width_at(along[i] / total) * 0.5f);
      }
      batch(white, false);
      for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Color c0 = l->color_gradient.evaluate(along[i] / total);
        const Color c1 = l->color_gradient.evaluate(along[i + 1] / total);
        const ColoredVertex a{pts[i] - side[i], {0, 0}, c0}, b{pts[i] + side[i], {0, 1}, c0};
        const ColoredVertex c{pts[i + 1] + side[i + 1], {1, 1}, c1},
            e{pts[i + 1] - side[i + 1], {1, 0}, c1};
        gl.colored_vertices.insert(gl.colored_vertices.end(), {a, b, c, a, c, e});
      }
      close_batch();
    }
    const unsigned spot = textures_.get("particle");
    for (ParticleSystem* ps : pass.particles) {
      // All systems share one texture, so their quads merge into a single batch and draw call.
      // Systems without live particles can leave a batch of count 0, which the draw loop skips.
      batch(spot, false);
      for (const Particle& p : ps->particles())
        quad(p.position, cam_right * (p.size * 0.5f), cam_up * (p.size * 0.5f), ps->color_of(p));
      close_batch();
    }

    if (!gl.colored_vertices.empty()) {
      gl.use(gl.colored, pass);
      state.bind_vertex_array(gl.colored_vao);
      glBindBuffer(GL_ARRAY_BUFFER, gl.colored_vbo);
      glBufferData(GL_ARRAY_BUFFER, bytes(gl.colored_vertices), gl.colored_vertices.data(),
                   GL_STREAM_DRAW);
      // These quads may show either side to the camera, so culling is off. They test depth but do
      // not write it: opaque meshes hide them, while one soft-edged quad does not cut a hole in
      // those drawn after it.
      state.cull(false);
      state.blend(true);
      state.depth_write(false);
      gl.set_constant_attributes(false, true, true, false);
      bool offset = false;
      for (const ColoredBatch& b : gl.colored_batches) {
        if (b.count <= 0) continue;
        // Polygon offset is not tracked by GlState, so a local flag follows it. Decals were
        // gathered first, which means one switch on and one off per pass at the most. The negative
        // offset moves decals nearer in depth so they win against their surface.
        if (b.decal != offset) {
          if (b.decal) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -4.0f);
          } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
          }
          offset = b.decal;
        }
        state.bind_texture(b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats_.draw_calls;
        stats_.triangles += b.count / 3;
      }
      if (offset) glDisable(GL_POLYGON_OFFSET_FILL);
    }
  }

  // Other rooms' passes and the UI start from plain state: no depth, culling, blending or
  // scissor, depth writes on, no vertex array.
  glViewport(0, 0, t.width, t.height);
  state.scissor_test(false);
  state.depth_test(false);
  state.cull(false);
  state.blend(false);
  state.depth_write(true);
  state.bind_vertex_array(0);
  for (auto& pass : overlay_passes) pass(world, t);
  if (!any_under) {
    draw_ui({});
  } else {
    // Takes the canvases the loop left over: those not under cameras, world-space ones, and under
    // canvases deeper than the last camera. Without passes every canvas passes the filter, since
    // no earlier draw could have taken it.
    const int last_depth = list_.passes.empty() ? 0 : list_.passes.back().camera->depth;
    draw_ui([&](const Canvas& c) {
      return !c.under_cameras || c.world_space() || list_.passes.empty() ||
             c.under_camera_depth > last_depth;
    });
  }
  if (top_overlay && overlay_)
    if (const OverlayDrawData* top = top_overlay(); top && !top->empty()) {
      // The overlay renderer keeps a GlState of its own, so gl.state no longer matches GL after
      // this. The forget() at the start of the next frame puts that right.
      const OverlayDrawStats drawn = overlay_->draw(*top, t);
      stats_.draw_calls += drawn.draw_calls;
      stats_.triangles += drawn.triangles;
    }
  // Sweeps once in 120 rendered frames; until then the entry of a freed mesh stays in the cache
  // and still counts in cached_mesh_count.
  if (++gl.frames % 120 == 0) gl.collect_garbage();
}

void FrameRenderer::Gl::draw_mesh_pass(const std::vector<MeshDraw>& draws, const CameraPass& pass,
                                       TextureCache& textures, RenderStats& stats, bool transparent,
                                       bool sky_pass) {
  Gl& gl = *this;
  if (draws.empty()) return;
  const bool blended = transparent || sky_pass;
  state.blend(blended);
  state.depth_write(!blended);
  Program* current = nullptr;
  const Material* current_material = nullptr;
  bool material_two_sided = false;
  for (const MeshDraw& d : draws) {
    const std::shared_ptr<Mesh>* mesh = &d.mesh;
    mat4 model = d.model;
    // Skinning needs both bind poses and bone weights; a mesh lacking either is drawn rigid with
    // the draw's own model matrix.
    bool skinned = d.skinned && d.kind != ShaderKind::Sky && !(*mesh)->bind_poses.empty() &&
                   !(*mesh)->bone_weights.empty();
    if (skinned && (*mesh)->bind_poses.size() > static_cast<size_t>(shaders::kMaxBones)) {
      // Too many bones for the uniform array: skin on the CPU and draw the bake at the renderer's
      // position and rotation (the bake keeps the scale).
      std::shared_ptr<Mesh>& bake = gl.bakes[d.skinned];
      if (!bake) bake = std::make_shared<Mesh>("skinned bake");
      d.skinned->bake_mesh(*bake);
      // gpu_mesh uploads again only when the revision differs, so the refilled bake has to be
      // marked as changed or the GPU would keep an earlier pose.
      bake->mark_changed();
      mesh = &bake;
      const Object* o = d.skinned->object();
      model = glm::translate(mat4(1.0f), o->position()) * glm::mat4_cast(o->rotation());
      skinned = false;
    }
    Program& p = gl.program_for(d.kind, skinned);
    if (&p != current) {
      gl.use(p, pass);
      current = &p;
      // Material uniforms belong to the program that was in use when they were set, so after a
      // switch the same material has to be sent again.
      current_material = nullptr;
    }
    if (d.material != current_material) {
      gl.set_material(p.u, d, textures);
      current_material = d.material;
      const Material& m = *d.material;
      const bool clip = d.kind == ShaderKind::Toon && m.has_vector("_PlaneNormal") &&
                        glm::length(vec3(m.get_vector("_PlaneNormal"))) > 1e-6f;
      // Cutting a mesh open exposes the inner side of its far wall, so a clipped one needs its
      // back faces. Fog planes and materials with _Cull at 0 are drawn from both sides too.
      material_two_sided = clip || d.kind == ShaderKind::FogPlane ||
                           (m.has_float("_Cull") && m.get_float("_Cull") == 0.0f);
    }
    set(p.u.model, model);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale:
    // stretching x by 2 multiplies a normal's x by 0.5.
    const mat3 normal_matrix = glm::transpose(glm::inverse(mat3(model)));
    glUniformMatrix3fv(p.u.normal_matrix, 1, GL_FALSE, &normal_matrix[0][0]);
    if (skinned) {
      d.skinned->skin_matrices(gl.bones);
      // Pads with identity, or cuts, to one matrix per bind pose. The count stays within kMaxBones
      // because larger meshes took the bake path above, and element 0 exists because bind_poses is
      // not empty.
      gl.bones.resize((*mesh)->bind_poses.size(), mat4(1.0f));
      glUniformMatrix4fv(p.u.bones, static_cast<GLsizei>(gl.bones.size()), GL_FALSE,
                         &gl.bones[0][0][0]);
    }
    state.cull(!(material_two_sided || sky_pass));
    // Submesh ranges are known only once the mesh is uploaded, so the check follows this call. A
    // draw that names a submesh the mesh does not have is skipped and not counted.
    GpuMesh& g = gl.gpu_mesh(*mesh);
    if (d.submesh >= g.submeshes.size()) continue;
    state.bind_vertex_array(g.vao);
    gl.set_constant_attributes(g.normals, g.uvs, g.colors, g.skin);
    const auto& [offset, count] = g.submeshes[d.submesh];
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
    ++stats.draw_calls;
    stats.triangles += count / 3;
  }
}

}  // namespace eng
