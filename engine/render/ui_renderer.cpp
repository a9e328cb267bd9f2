// The UI draw list and its GL drawing (see ui_renderer.h).
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/gl_state.h"
#include "engine/render/shader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

namespace eng {

// Turns the world's canvases into batches of coloured quads in target pixels, then draws them with
// one small GL program. Builder collects the canvases, places the world-space ones through the
// main camera, and walks each canvas's objects parent first, so later quads cover earlier ones.
// Clips, tints and the unit-to-pixel mapping are builder state set up per canvas or passed down
// the walk. UiRenderer::draw() builds the list first and uploads the glyph atlas afterwards,
// because laying out text is what fills the atlas. init() must have succeeded, or draw() does
// nothing.
size_t UiDrawList::quad_count() const {
  size_t n = 0;
  for (const UiBatch& b : batches) n += b.quads.size();
  return n;
}

namespace {

// Floats per vertex: position, uv, colour, outline colour, shape.
constexpr size_t kVertexFloats = 16;

// Every enabled canvas (the first on its object) on an active object, in hierarchy order: depth
// first from the roots in their order, parents before children, siblings in order.
std::vector<Canvas*> canvases_in_hierarchy_order(const World& world) {
  std::vector<Canvas*> canvases = world.find_objects_of_type<Canvas>();
  std::erase_if(canvases,
                [](Canvas* c) { return !c->enabled() || c->object()->get<Canvas>() != c; });
  if (canvases.size() < 2) return canvases;
  // Where each sits: its root's place (roots keep their creation order, so the object id orders
  // them), then the sibling index at every level down to the canvas's object.
  std::vector<std::pair<std::vector<uint64_t>, Canvas*>> placed;
  placed.reserve(canvases.size());
  for (Canvas* c : canvases) {
    std::vector<uint64_t> path;
    const Object* o = c->object();
    for (; o->parent(); o = o->parent()) path.push_back(static_cast<uint64_t>(o->sibling_index()));
    path.push_back(o->id());
    std::reverse(path.begin(), path.end());
    placed.emplace_back(std::move(path), c);
  }
  std::sort(placed.begin(), placed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < placed.size(); ++i) canvases[i] = placed[i].second;
  return canvases;
}

// Rounds the rectangle outwards so partly covered pixels stay visible: 10.3 to 20.2 becomes 10 to
// 21, a width of 11. Rectangles that don't meet give a width or height of 0, never a negative one,
// which glScissor would reject.
UiClip intersect(const UiClip& a, const Rect& r) {
  const int x0 = std::max(a.x, static_cast<int>(std::floor(r.min.x)));
  const int y0 = std::max(a.y, static_cast<int>(std::floor(r.min.y)));
  const int x1 = std::min(a.x + a.width, static_cast<int>(std::ceil(r.max.x)));
  const int y1 = std::min(a.y + a.height, static_cast<int>(std::ceil(r.max.y)));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Where a world-space canvas lands: its centre projected through the camera, and its units scaled
// by the pixels a world unit spans at that distance. The canvas is drawn upright and facing the
// screen (turning its object towards the camera is left to game code), which keeps every quad an
// axis-aligned rectangle and every glyph drawn at the size it shows at.
struct WorldPlacement {
  RectMapping to_px;
  float depth = 0.0f;  // view-space distance along the camera's forward
};

bool place_world_canvas(const CameraView& wv, const Object& o, WorldPlacement* out) {
  if (!wv.camera || !wv.camera->draws_layer(o.layer())) return false;
  ScreenPoint p;
  if (!project_to_screen(wv, o.position(), &p)) return false;
  const vec3 s = o.world_scale();
  out->to_px.offset = p.position;
  out->to_px.scale = vec2(std::abs(s.x), std::abs(s.y)) * p.px_per_unit;
  out->depth = p.depth;
  return true;
}

class Builder {
 public:
  Builder(World& world, FrameTarget target, FontLibrary& fonts, const UiCanvasFilter& include)
      : world_(world), target_(target), fonts_(fonts) {
    full_ = {0, 0, target.width, target.height};
    const float sw = static_cast<float>(std::max(1, world.input().screen_width()));
    const float sh = static_cast<float>(std::max(1, world.input().screen_height()));
    screen_to_target_ = {static_cast<float>(target.width) / sw,
                         static_cast<float>(target.height) / sh};
    include_ = include;
  }

  UiDrawList build() {
    std::vector<Canvas*> canvases = canvases_in_hierarchy_order(world_);
    if (include_) std::erase_if(canvases, [this](const Canvas* c) { return !include_(*c); });
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
      return a->sort_order < b->sort_order;
    });
    draw_world_canvases(canvases);
    to_px_ = {vec2(0.0f), screen_to_target_};
    for (Canvas* c : canvases)
      if (!c->world_space()) draw_canvas(c->object(), full_);
    return std::move(out_);
  }

 private:
  Rect to_target(const Rect& r) const { return to_px_.apply(r); }

  // Under the screen-space UI and over the 3D frame, by sort order and then far to near, so a
  // nearer label covers a farther one.
  void draw_world_canvases(const std::vector<Canvas*>& canvases) {
    struct Placed {
      Canvas* canvas;
      WorldPlacement at;
    };
    std::vector<Placed> placed;
    CameraView wv;
    bool have_view = false;
    for (Canvas* c : canvases) {
      if (!c->world_space()) continue;
      if (!have_view) {
        main_camera_view(world_, target_.width, target_.height, &wv);
        have_view = true;
      }
      WorldPlacement at;
      if (place_world_canvas(wv, *c->object(), &at)) placed.push_back({c, at});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
      if (a.canvas->sort_order != b.canvas->sort_order)
        return a.canvas->sort_order < b.canvas->sort_order;
      return a.at.depth > b.at.depth;
    });
    // Inside the target: the viewport fractions are clamped.
    const UiClip view_clip{wv.x, wv.y, wv.width, wv.height};
    for (const Placed& p : placed) {
      to_px_ = p.at.to_px;
      // Off the camera's picture altogether: nothing to lay out.
      const UiClip on_screen = intersect(view_clip, to_target(p.canvas->local_rect()));
      if (on_screen.width == 0 || on_screen.height == 0) continue;
      draw_canvas(p.canvas->object(), view_clip);
    }
  }

  void draw_canvas(Object* root, const UiClip& clip) {
    tints_.clear();
    clippers_.clear();
    for (Selectable* s : root->get_all_in_children<Selectable>())
      if (Graphic* g = s->target_graphic.get(); g && s->is_live()) {
        auto [it, fresh] = tints_.emplace(g, s->tint());
        if (!fresh) it->second = it->second * s->tint();
      }
    for (ScrollView* sv : root->get_all_in_children<ScrollView>())
      if (sv->is_live())
        clippers_.insert(sv->viewport.get() ? sv->viewport->object() : sv->object());
    visit(root, clip, true);
  }

  // An object clips if a live scroll view chose it during draw_canvas() or if it carries an
  // enabled RectMask of its own.
  bool clips(Object* o) const {
    if (clippers_.count(o)) return true;
    for (const RectMask* m : o->get_all<RectMask>())
      if (m->enabled()) return true;
    return false;
  }

  // The clip is passed by value, so narrowing it here reaches this object and its descendants but
  // not its siblings. An object without a RectTransform draws and clips nothing, yet its children
  // are still visited.
  void visit(Object* o, UiClip clip, bool canvas_root) {
    if (!o->active_in_hierarchy()) return;
    // The nested canvas starts from its own full clip, so masks above it in the hierarchy don't
    // cut it. The canvas_root flag keeps this test from stopping the walk at the very object it
    // started from.
    if (!canvas_root && o->get<Canvas>()) return;  // drawn as a canvas of its own
    const RectTransform* rt = o->get<RectTransform>();
    if (rt && clips(o)) {
      clip = intersect(clip, to_target(rt->screen_rect()));
      // Descendants can only narrow the clip further, so the whole subtree can be skipped once it
      // is empty.
      if (clip.width == 0 || clip.height == 0) return;
    }
    if (rt) {
      // Components draw in their stored order and children come after them, which puts a label
      // over its parent's background.
      for (const auto& c : o->components()) {
        if (!c->enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get()))
          draw_image(*image, *rt, clip);
        else if (const auto* text = dynamic_cast<const Text*>(c.get()))
          draw_text(*text, *rt, clip);
      }
    }
    for (Object* child : o->children()) visit(child, clip, false);
  }

  Color tint(const Graphic& g) const {
    auto it = tints_.find(&g);
    return it == tints_.end() ? Color::white() : it->second;
  }

  // Target pixels per canvas unit of the element's rectangle.
  float px_per_unit(const RectTransform& rt) const {
    return std::abs(rt.screen_mapping().scale.y * to_px_.scale.y);
  }

  void draw_image(const Image& image, const RectTransform& rt, const UiClip& clip) {
    const Color t = tint(image);
    const Color color = image.color * t;
    UiQuad q;
    q.rect = to_target(rt.screen_rect());
    q.color = color;
    if (q.rect.width() <= 0.0f || q.rect.height() <= 0.0f) return;
    if (image.sprite.empty()) {
      const float scale = px_per_unit(rt);
      const vec2 half = q.rect.size() * 0.5f;
      q.radius = std::clamp(image.corner_radius * scale, 0.0f, std::min(half.x, half.y));
      q.outline = std::max(0.0f, image.outline_width * scale);
      q.outline_color = image.outline_color * t;
      if (q.outline_color.a <= 0.0f) q.outline = 0.0f;
      if (color.a <= 0.0f && q.outline <= 0.0f) return;
      // The shader measures the distance to the edge from the centre, in pixels.
      q.uv_min = -half;
      q.uv_max = half;
      push(UiBatch::Kind::Solid, {}, clip, q);
    } else {
      if (color.a <= 0.0f) return;
      // Textures are uploaded top row first: v = 0 is the picture's top.
      q.uv_min = {0.0f, 1.0f};
      q.uv_max = {1.0f, 0.0f};
      push(UiBatch::Kind::Sprite, image.sprite, clip, q);
    }
  }

  void draw_text(const Text& text, const RectTransform& rt, const UiClip& clip) {
    const Color t = tint(text);
    const Color color = text.color * t;
    if (color.a <= 0.0f || text.text.empty()) return;
    const float scale = px_per_unit(rt);
    const float size_px = text.font_size * scale;
    if (size_px < 1.0f) return;
    // The outline in pixels of the base-size field, as far as the field reaches with room left
    // for the soft edge, then in the field's units.
    const float field_scale = size_px / static_cast<float>(kSdfBaseSize);
    const float outline_base_px = std::clamp(text.outline_width * scale / field_scale, 0.0f,
                                             static_cast<float>(kSdfBaseSize) * 0.1f);
    UiQuad q;
    q.color = color;
    q.outline_color = text.outline_color * t;
    q.outline = q.outline_color.a > 0.0f ? outline_base_px * kSdfUnitsPerPixel / 255.0f : 0.0f;
    const TextLayout layout =
        fonts_.layout(text.font, text.text, size_px, to_target(rt.screen_rect()), text.alignment);
    // Each quad spans the glyph's whole field, so the soft edge and the outline are never cut.
    const vec2 pad(static_cast<float>(kSdfPadding), -static_cast<float>(kSdfPadding));
    for (const GlyphQuad& g : layout.quads) {
      q.rect = {g.rect.min - vec2(g.margin), g.rect.max + vec2(g.margin)};
      q.uv_min = g.uv_min - pad;
      q.uv_max = g.uv_max + pad;
      push(UiBatch::Kind::Text, {}, clip, q);
    }
  }

  // Joins a quad to the last batch only when kind, sprite and clip all match. Earlier batches are
  // not searched, since that would change what covers what: solid, text, solid stays three
  // batches.
  void push(UiBatch::Kind kind, const std::string& sprite, const UiClip& clip, const UiQuad& q) {
    auto& batches = out_.batches;
    if (batches.empty() || batches.back().kind != kind || batches.back().sprite != sprite ||
        !(batches.back().clip == clip))
      batches.push_back({kind, sprite, clip, {}});
    batches.back().quads.push_back(q);
  }

  World& world_;
  FrameTarget target_;
  FontLibrary& fonts_;
  UiClip full_;
  vec2 screen_to_target_{1.0f};
  // The current canvas's "screen" space (pixels of the input screen, or a world-space canvas's own
  // units) to target pixels.
  RectMapping to_px_;
  std::map<const Graphic*, Color> tints_;
  std::set<const Object*> clippers_;
  UiCanvasFilter include_;
  UiDrawList out_;
};

// a_shape: for a plain quad the half size, corner radius and outline width in pixels (its uv is
// the pixel's place from the centre); for text the outline width in field units.
constexpr const char* kVertexSource = R"(
in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;
in vec4 a_outline_color;
in vec4 a_shape;
uniform vec2 u_target;
uniform vec2 u_uv_scale;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_outline_color;
out vec4 v_shape;
void main() {
  v_uv = a_uv * u_uv_scale;
  v_color = a_color;
  v_outline_color = a_outline_color;
  v_shape = a_shape;
  gl_Position = vec4(a_position / u_target * 2.0 - 1.0, 0.0, 1.0);
}
)";

// u_mode: 0 a plain colour (rounded and outlined by its distance to the edge), 1 a sprite tinted by
// the colour, 2 text (a signed distance field in the red channel, the outline at u_edge).
// Coverage falls from 1 to 0 over one pixel across every edge, whatever the size.
constexpr const char* kFragmentSource = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_outline_color;
in vec4 v_shape;
uniform int u_mode;
uniform float u_edge;
uniform sampler2D u_texture;
out vec4 frag_color;

// The fill where `inner` is 1, the outline where it is 0, blended on premultiplied colours so a
// transparent side does not darken the other; `cover` is the coverage of the whole shape.
vec4 shade(float inner, float cover) {
  vec4 fill = vec4(v_color.rgb * v_color.a, v_color.a);
  vec4 line = vec4(v_outline_color.rgb * v_outline_color.a, v_outline_color.a);
  vec4 c = mix(line, fill, inner);
  return c.a > 0.0 ? vec4(c.rgb / c.a, c.a * cover) : vec4(0.0);
}

void main() {
  if (u_mode == 1) {
    frag_color = v_color * texture(u_texture, v_uv);
  } else if (u_mode == 2) {
    float d = texture(u_texture, v_uv).r;
    float w = max(fwidth(d), 1.0 / 255.0);
    float glyph = clamp((d - u_edge) / w + 0.5, 0.0, 1.0);
    if (v_shape.w > 0.0) {
      float outer = clamp((d - (u_edge - v_shape.w)) / w + 0.5, 0.0, 1.0);
      frag_color = shade(glyph, outer);
    } else {
      frag_color = vec4(v_color.rgb, v_color.a * glyph);
    }
  } else if (v_shape.z > 0.0 || v_shape.w > 0.0) {
    vec2 q = abs(v_uv) - v_shape.xy + v_shape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
    float cover = clamp(0.5 - d, 0.0, 1.0);
    float inner = v_shape.w > 0.0 ? clamp(0.5 - (d + v_shape.w), 0.0, 1.0) : 1.0;
    frag_color = shade(inner, cover);
  } else {
    frag_color = v_color;
  }
}
)";

}  // namespace

UiDrawList build_ui_draw_list(World& world, FrameTarget target, FontLibrary& fonts,
                              const UiCanvasFilter& include) {
  const uint64_t generation = fonts.atlas().generation;
  UiDrawList list = Builder(world, target, fonts, include).build();
  // The atlas started over while this frame's texts were laid out: lay them out again into the
  // fresh atlas so every quad points at a glyph that is still there.
  if (fonts.atlas().generation != generation) list = Builder(world, target, fonts, include).build();
  return list;
}

struct UiRenderer::Gl {
  ShaderProgram program;
  int u_target = -1, u_uv_scale = -1, u_mode = -1, u_texture = -1, u_edge = -1;
  GlState state;
  unsigned vao = 0, vbo = 0, atlas = 0;
  int atlas_w = 0, atlas_h = 0;
  uint64_t atlas_version = 0;
  std::vector<float> vertices;

  // Needs the GL context still current. The program member deletes itself after this body has run.
  ~Gl() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (atlas) glDeleteTextures(1, &atlas);
  }

  void upload_atlas(const GlyphAtlas& a) {
    if (atlas && atlas_version == a.version) return;
    if (!atlas) glGenTextures(1, &atlas);
    state.bind_texture(atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (a.width != atlas_w || a.height != atlas_h) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, a.width, a.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   a.pixels.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      atlas_w = a.width;
      atlas_h = a.height;
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, a.width, a.height, GL_RED, GL_UNSIGNED_BYTE,
                      a.pixels.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    atlas_version = a.version;
  }
};

UiRenderer::UiRenderer() = default;
// Defined here, where Gl is a complete type, since destroying the owned pointer needs its
// destructor.
UiRenderer::~UiRenderer() = default;

bool UiRenderer::init(std::string* error) {
  if (!fonts_.load_system_fonts(error)) return false;
  auto gl = std::make_unique<Gl>();
  if (!gl->program.build(kVertexSource, kFragmentSource, {},
                         {"a_position", "a_uv", "a_color", "a_outline_color", "a_shape"}, error))
    return false;
  gl->u_target = gl->program.uniform("u_target");
  gl->u_uv_scale = gl->program.uniform("u_uv_scale");
  gl->u_mode = gl->program.uniform("u_mode");
  gl->u_texture = gl->program.uniform("u_texture");
  gl->u_edge = gl->program.uniform("u_edge");
  glGenVertexArrays(1, &gl->vao);
  glGenBuffers(1, &gl->vbo);
  glBindVertexArray(gl->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl->vbo);
  constexpr GLsizei stride = kVertexFloats * sizeof(float);
  const std::pair<GLint, size_t> attributes[] = {{2, 0}, {2, 2}, {4, 4}, {4, 8}, {4, 12}};
  for (GLuint i = 0; i < std::size(attributes); ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attributes[i].first, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(attributes[i].second * sizeof(float)));
  }
  glBindVertexArray(0);
  gl_ = std::move(gl);
  return true;
}

UiDrawStats UiRenderer::draw(World& world, FrameTarget target, const UiCanvasFilter& include) {
  UiDrawStats stats;
  if (!gl_ || target.width <= 0 || target.height <= 0) return stats;
  const UiDrawList list = build_ui_draw_list(world, target, fonts_, include);
  if (list.batches.empty()) return stats;
  Gl& gl = *gl_;

  // Every batch's quads in one buffer, drawn a range per batch.
  gl.vertices.clear();
  gl.vertices.reserve(list.quad_count() * 6 * kVertexFloats);
  for (const UiBatch& b : list.batches)
    for (const UiQuad& q : b.quads) {
      const vec4 shape =
          b.kind == UiBatch::Kind::Solid
              ? vec4(q.uv_max.x, q.uv_max.y, q.radius, q.outline)
              : vec4(0.0f, 0.0f, 0.0f, b.kind == UiBatch::Kind::Text ? q.outline : 0.0f);
      const Color& oc = q.outline_color;
      const float corners[6][4] = {
          {q.rect.min.x, q.rect.min.y, q.uv_min.x, q.uv_min.y},
          {q.rect.max.x, q.rect.min.y, q.uv_max.x, q.uv_min.y},
          {q.rect.max.x, q.rect.max.y, q.uv_max.x, q.uv_max.y},
          {q.rect.min.x, q.rect.min.y, q.uv_min.x, q.uv_min.y},
          {q.rect.max.x, q.rect.max.y, q.uv_max.x, q.uv_max.y},
          {q.rect.min.x, q.rect.max.y, q.uv_min.x, q.uv_max.y},
      };
      for (const auto& c : corners)
        gl.vertices.insert(gl.vertices.end(),
                           {c[0], c[1], c[2], c[3], q.color.r, q.color.g, q.color.b, q.color.a,
                            oc.r, oc.g, oc.b, oc.a, shape.x, shape.y, shape.z, shape.w});
    }

  // Whatever ran before (the cameras, other rooms' passes) may have changed any of it.
  GlState& state = gl.state;
  state.forget();
  glViewport(0, 0, target.width, target.height);
  state.depth_test(false);
  state.cull(false);
  state.depth_write(false);
  state.blend(true);
  state.scissor_test(true);
  state.use_program(gl.program.id());
  glUniform2f(gl.u_target, static_cast<float>(target.width), static_cast<float>(target.height));
  glUniform1i(gl.u_texture, 0);
  glUniform1f(gl.u_edge, static_cast<float>(kSdfEdge) / 255.0f);
  state.bind_vertex_array(gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl.vertices.size() * sizeof(float)),
               gl.vertices.data(), GL_STREAM_DRAW);

  int mode = -1;
  vec2 uv_scale(-1.0f);
  UiClip clip{-1, -1, -1, -1};
  GLint first = 0;
  for (const UiBatch& b : list.batches) {
    int batch_mode = 0;
    if (b.kind == UiBatch::Kind::Solid) {
      // Plain quads carry their pixel offsets from the centre as uv.
      if (uv_scale != vec2(1.0f)) glUniform2f(gl.u_uv_scale, 1.0f, 1.0f);
      uv_scale = vec2(1.0f);
    } else if (b.kind == UiBatch::Kind::Text) {
      gl.upload_atlas(fonts_.atlas());
      state.bind_texture(gl.atlas);
      const vec2 scale(1.0f / static_cast<float>(gl.atlas_w),
                       1.0f / static_cast<float>(gl.atlas_h));
      if (scale != uv_scale) glUniform2f(gl.u_uv_scale, scale.x, scale.y);
      uv_scale = scale;
      batch_mode = 2;
    } else if (b.kind == UiBatch::Kind::Sprite) {
      if (const unsigned tex = sprite_texture ? sprite_texture(b.sprite) : 0u) {
        state.bind_texture(tex);
        if (uv_scale != vec2(1.0f)) glUniform2f(gl.u_uv_scale, 1.0f, 1.0f);
        uv_scale = vec2(1.0f);
        batch_mode = 1;
      }
    }
    if (batch_mode != mode) glUniform1i(gl.u_mode, batch_mode);
    mode = batch_mode;
    if (!(b.clip == clip)) glScissor(b.clip.x, b.clip.y, b.clip.width, b.clip.height);
    clip = b.clip;
    const auto count = static_cast<GLsizei>(b.quads.size() * 6);
    glDrawArrays(GL_TRIANGLES, first, count);
    first += count;
    ++stats.draw_calls;
    stats.triangles += count / 3;
  }

  state.bind_vertex_array(0);
  state.scissor_test(false);
  state.depth_write(true);
  return stats;
}

}  // namespace eng
