// Building a frame's draw lists: camera order, viewports, layer culling, frustum culling against
// mesh bounds, material grouping and transparent sorting.
#include "engine/render/draw_list.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/decal_projector.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

namespace eng {

namespace {

// Turns the world's cameras and renderers into one pass per enabled camera, each with its pixel
// rectangle, matrices and sorted lists. Renderers are gathered once, then filtered again for each
// camera by enabled state and layer, with a frustum test for plain meshes. Mesh submeshes are
// split by material into sky, transparent and opaque lists. Decal placement later casts a ray
// against a pass's opaque list, so that pass must be built first.
struct WorldBox {
  vec3 center, extents;
};

WorldBox world_box(const Bounds& b, const mat4& m) {
  const vec3 c = vec3(m * vec4(b.center, 1.0f));
  vec3 e{0.0f};
  // Absolute matrix entries give the axis-aligned box around the rotated one: a quarter turn about
  // z takes extents (2, 1, 1) to (1, 2, 1). glm indexes by column first, so m[j][i] is row i,
  // column j.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * b.extents[j];
  return {c, e};
}

// Planes of the frustum as ax + by + cz + d >= 0 inside, from the combined matrix.
struct Frustum {
  vec4 planes[6];
  explicit Frustum(const mat4& vp) {
    // glm stores columns, so after transposing t[k] is row k of the matrix. Each plane is then a
    // clip test such as x >= -w, written as row 3 plus row 0.
    const mat4 t = glm::transpose(vp);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  bool touches(const WorldBox& b) const {
    for (const vec4& p : planes) {
      // The farthest the box reaches along the plane's normal. The planes need no normalising
      // because this reach and the centre's distance scale alike. A box is rejected only when
      // wholly behind one plane, so some boxes just outside a corner still pass.
      const float r = std::abs(p.x) * b.extents.x + std::abs(p.y) * b.extents.y + std::abs(p.z) * b.extents.z;
      if (glm::dot(vec3(p), b.center) + p.w + r < 0.0f) return false;
    }
    return true;
  }
};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Adds one draw per non-empty submesh that has a material, so a single mesh can land in several
// lists. Water goes with the opaque draws because is_transparent says false for it.
void add_mesh_draws(CameraPass& pass, const std::shared_ptr<Mesh>& mesh, Renderer& r, const mat4& model,
                    const SkinnedMeshRenderer* skinned, float distance) {
  for (size_t s = 0; s < mesh->submeshes.size(); ++s) {
    if (mesh->submeshes[s].empty()) continue;
    Material* m = r.shared_material(static_cast<size_t>(mesh->material_slot(s)));
    if (!m) continue;
    MeshDraw d;
    d.mesh = mesh;
    d.submesh = s;
    d.material = m;
    d.kind = shader_kind(m->shader);
    d.model = model;
    d.skinned = skinned;
    d.distance = distance;
    if (d.kind == ShaderKind::Sky)
      pass.sky.push_back(std::move(d));
    else if (is_transparent(*m))
      pass.transparent.push_back(std::move(d));
    else
      pass.opaque.push_back(std::move(d));
  }
}

}  // namespace

ShaderKind shader_kind(std::string_view name) {
  if (name == "unlit") return ShaderKind::Unlit;
  if (starts_with(name, "sky")) return ShaderKind::Sky;
  if (name == "water") return ShaderKind::Water;
  if (name == "fog_plane") return ShaderKind::FogPlane;
  return ShaderKind::Toon;
}

bool is_transparent(const Material& m) {
  const ShaderKind k = shader_kind(m.shader);
  if (k == ShaderKind::FogPlane) return true;
  if (k == ShaderKind::Sky || k == ShaderKind::Water) return false;
  // Toon materials prefer "_ColorMain" and fall back to "_Color"; a material with neither counts
  // as opaque, as does an alpha of exactly 1.
  const char* main = k == ShaderKind::Unlit ? "_Color" : (m.has_color("_ColorMain") ? "_ColorMain" : "_Color");
  return m.has_color(main) && m.get_color(main).a < 1.0f;
}

mat4 camera_view_matrix(const Object& o) {
  const vec3 p = o.position();
  return glm::lookAtLH(p, p + o.forward(), o.up());
}

// Left-handed with clip z from -w to w, which the near plane in Frustum (row 3 plus row 2) depends
// on; a 0 to w projection would need a different plane there.
mat4 camera_projection(float fov_degrees, float aspect, float near_clip, float far_clip) {
  return glm::perspectiveLH_NO(fov_degrees * deg_to_rad, aspect > 0.0f ? aspect : 1.0f, near_clip, far_clip);
}

void build_draw_lists(World& world, FrameTarget target, FrameDrawList& out) {
  std::vector<Camera*> cameras;
  for (Camera* c : world.find_objects_of_type<Camera>())
    if (c->enabled()) cameras.push_back(c);
  // Stable, so cameras of equal depth keep the order the world returned them in.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  out.passes.resize(cameras.size());
  const auto mesh_renderers = world.find_objects_of_type<MeshRenderer>();
  const auto skinned_renderers = world.find_objects_of_type<SkinnedMeshRenderer>();
  const auto lines = world.find_objects_of_type<LineRenderer>();
  const auto particles = world.find_objects_of_type<ParticleSystem>();
  const auto sprites = world.find_objects_of_type<SpriteRenderer>();
  const auto decals = world.find_objects_of_type<DecalProjector>();

  for (size_t ci = 0; ci < cameras.size(); ++ci) {
    Camera* cam = cameras[ci];
    CameraPass& pass = out.passes[ci];
    pass.camera = cam;
    // Passes are reused from the previous frame, so every list is emptied here, before the early
    // continue below can leave old pointers behind.
    pass.sky.clear();
    pass.opaque.clear();
    pass.transparent.clear();
    pass.lines.clear();
    pass.particles.clear();
    pass.sprites.clear();
    pass.decals.clear();

    const vec4 vp = cam->viewport;
    const float x0 = clamp01(vp.x), y0 = clamp01(vp.y);
    const float x1 = clamp01(vp.x + vp.z), y1 = clamp01(vp.y + vp.w);
    pass.x = static_cast<int>(std::lround(x0 * static_cast<float>(target.width)));
    pass.y = static_cast<int>(std::lround(y0 * static_cast<float>(target.height)));
    // Both edges are rounded and then subtracted, so neighbouring viewports meet without a gap:
    // halves of a 101-pixel target get widths 51 and 50.
    pass.width = static_cast<int>(std::lround(x1 * static_cast<float>(target.width))) - pass.x;
    pass.height = static_cast<int>(std::lround(y1 * static_cast<float>(target.height))) - pass.y;
    const Object& co = *cam->object();
    pass.position = co.position();
    pass.forward = co.forward();
    pass.view = camera_view_matrix(co);
    const float aspect = pass.height > 0 ? static_cast<float>(pass.width) / static_cast<float>(pass.height) : 1.0f;
    pass.projection = camera_projection(cam->field_of_view, aspect, cam->near_clip, cam->far_clip);
    if (pass.width <= 0 || pass.height <= 0) continue;
    const Frustum frustum(pass.projection * pass.view);

    for (MeshRenderer* r : mesh_renderers) {
      if (!r->enabled() || !cam->draws_layer(r->object()->layer())) continue;
      MeshFilter* f = r->object()->get<MeshFilter>();
      if (!f || !f->mesh || f->mesh->submeshes.empty()) continue;
      const mat4 model = r->object()->local_to_world();
      const WorldBox box = world_box(f->mesh->bounds, model);
      if (!frustum.touches(box)) continue;
      add_mesh_draws(pass, f->mesh, *r, model, nullptr, glm::length(box.center - pass.position));
    }
    // Skinned meshes get no frustum test, and their distance is measured from the object's
    // position rather than the centre of a bounds box.
    for (SkinnedMeshRenderer* r : skinned_renderers) {
      if (!r->enabled() || !cam->draws_layer(r->object()->layer()) || !r->shared_mesh) continue;
      const mat4 model = r->object()->local_to_world();
      add_mesh_draws(pass, r->shared_mesh, *r, model, r, glm::length(r->object()->position() - pass.position));
    }
    // Grouping by shader kind, then material pointer, puts draws that share state side by side;
    // the order among materials follows their addresses and means nothing more.
    std::stable_sort(pass.opaque.begin(), pass.opaque.end(), [](const MeshDraw& a, const MeshDraw& b) {
      if (a.kind != b.kind) return a.kind < b.kind;
      return a.material < b.material;
    });
    // Farthest first, so nearer transparent surfaces blend over those behind them.
    std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });

    auto visible = [cam](const Component* c) { return c->enabled() && cam->draws_layer(c->object()->layer()); };
    for (LineRenderer* l : lines)
      if (visible(l) && l->positions.size() >= 2) pass.lines.push_back(l);
    for (ParticleSystem* p : particles)
      if (visible(p) && p->particle_count() > 0) pass.particles.push_back(p);
    for (SpriteRenderer* s : sprites)
      if (visible(s)) pass.sprites.push_back(s);
    std::stable_sort(pass.sprites.begin(), pass.sprites.end(),
                     [](SpriteRenderer* a, SpriteRenderer* b) { return a->sorting_order < b->sorting_order; });
    for (DecalProjector* d : decals)
      if (visible(d) && d->fade > 0.0f) pass.decals.push_back(d);
  }
}

// Finds the nearest opaque bounds box on the decal's forward ray. *distance is written only on a
// hit.
bool decal_surface(const DecalProjector& decal, const CameraPass& pass, float* distance) {
  const vec3 origin = decal.object()->position();
  const vec3 dir = decal.object()->forward();
  // Starts at the decal's depth and shrinks with each hit, so later boxes must be strictly nearer:
  // with depth 2, boxes entered at 1.5 and then 0.8 leave 0.8.
  float best = decal.size.z;
  bool hit = false;
  for (const MeshDraw& d : pass.opaque) {
    const WorldBox b = world_box(d.mesh->bounds, d.model);
    // Slab test of the ray against the box.
    float t0 = 0.0f, t1 = best;
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
      const float lo = b.center[i] - b.extents[i], hi = b.center[i] + b.extents[i];
      // A ray parallel to this slab would divide by almost zero; it can meet the box only if its
      // origin already lies between the two faces.
      if (std::abs(dir[i]) < 1e-8f) {
        inside = origin[i] >= lo && origin[i] <= hi;
        continue;
      }
      float a = (lo - origin[i]) / dir[i], c = (hi - origin[i]) / dir[i];
      if (a > c) std::swap(a, c);
      // t0 starts at 0, so an origin inside a box counts as a hit at distance 0.
      t0 = std::max(t0, a);
      t1 = std::min(t1, c);
      inside = t0 <= t1;
    }
    if (inside && t0 < best) {
      best = t0;
      hit = true;
    }
  }
  if (hit && distance) *distance = best;
  return hit;
}

}  // namespace eng
