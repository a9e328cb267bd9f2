// Building a frame's draw lists: camera order, viewports, layer culling, frustum culling against
// mesh bounds, material grouping and transparent sorting.
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cstdint>
#include <functional>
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

// Turns the world's enabled components into one list of draws per camera. build_draw_lists first
// gathers mesh candidates with their matrices, bounds and looks into a Scratch shared by all
// cameras, then each camera filters them by layer and frustum into small entries, sorts those and
// expands them into MeshDraws. Candidates and entries refer to each other by index, so the scratch
// vectors must not be reordered during a build. decal_surface runs afterwards, on the opaque draws
// of a finished pass.
struct WorldBox {
  vec3 center, extents;
};

// The axis-aligned box round a transformed box. Each world axis sums the absolute contributions of
// the three local extents, so signs cannot cancel: a quarter turn about Y takes extents (1, 2, 3)
// to (3, 2, 1). m[j][i] is column j, row i.
WorldBox world_box(const Bounds& b, const mat4& m) {
  const vec3 c = vec3(m * vec4(b.center, 1.0f));
  vec3 e{0.0f};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * b.extents[j];
  return {c, e};
}

// Planes of the frustum as ax + by + cz + d >= 0 inside, from the combined matrix.
struct Frustum {
  vec4 planes[6];
  explicit Frustum(const mat4& vp) {
    // glm stores columns, so after the transpose t[i] is row i of the matrix. The clip rule -w <=
    // x <= w then reads as row 3 plus or minus row 0 being at least zero, and likewise for y and
    // z; this relies on the projection's -1..1 depth.
    const mat4 t = glm::transpose(vp);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  // False only when the box lies wholly behind one plane. A box near a frustum corner can pass
  // while being outside, which costs a draw but never drops a visible one. The planes need no
  // normalising, since only the sign of the sum matters.
  bool touches(const WorldBox& b) const {
    for (const vec4& p : planes) {
      const float r =
          std::abs(p.x) * b.extents.x + std::abs(p.y) * b.extents.y + std::abs(p.z) * b.extents.z;
      if (glm::dot(vec3(p), b.center) + p.w + r < 0.0f) return false;
    }
    return true;
  }
};

bool starts_with(std::string_view s, std::string_view prefix) {
  // substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

// A table from pointers to values for one build, cleared by forgetting its keys: no allocation
// once it has grown to the frame's size. Adding may move every value: hold no pointer across it.
template <class Key, class Value>
class PointerTable {
 public:
  void clear() {
    // Old values stay in values_ but cannot be reached, because find matches keys first.
    std::fill(keys_.begin(), keys_.end(), nullptr);
    used_ = 0;
  }
  const Value* find(const Key* key) const {
    if (keys_.empty()) return nullptr;
    // Linear probing with wrap-around. It ends because add keeps at least half of the slots null.
    for (size_t i = index(key);; i = (i + 1) & (keys_.size() - 1)) {
      if (keys_[i] == key) return &values_[i];
      if (!keys_[i]) return nullptr;
    }
  }
  // The key must not be there yet.
  void add(const Key* key, const Value& value) {
    // Keeps the table at most half full: 64 slots hold 32 keys, and the 33rd grows it to 128.
    if ((used_ + 1) * 2 > keys_.size()) grow();
    size_t i = index(key);
    while (keys_[i]) i = (i + 1) & (keys_.size() - 1);
    keys_[i] = key;
    values_[i] = value;
    ++used_;
  }

 private:
  size_t index(const Key* key) const {
    // The mask works as a modulo only because the size is a power of two, starting at 64 and
    // doubling.
    return ((reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 20) &
           (keys_.size() - 1);
  }
  void grow() {
    std::vector<const Key*> keys = std::move(keys_);
    std::vector<Value> values = std::move(values_);
    keys_.assign(std::max<size_t>(64, keys.size() * 2), nullptr);
    values_.resize(keys_.size());
    used_ = 0;
    // Slots depend on the table size, so each key is placed again. The doubled table has room for
    // them all, so these adds never grow it in turn.
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i]) add(keys[i], values[i]);
  }

  std::vector<const Key*> keys_;
  std::vector<Value> values_;
  size_t used_ = 0;
};

// A mesh renderer's draws as every camera may take them: worked out once a frame, so each camera
// only tests its layer and frustum.
struct Candidate {
  // Points at the shared_ptr held by the mesh filter or skinned renderer, so it is good only while
  // that component stays put during the build.
  const std::shared_ptr<Mesh>* mesh;
  const SkinnedMeshRenderer* skinned;  // null for a plain mesh
  int layer;
  mat4 model;
  WorldBox box;         // plain meshes only: skinned ones are not culled (their bones move)
  vec3 position;        // skinned meshes: where the distance is measured from
  uint32_t first, end;  // into Scratch::submeshes
};

struct Look {
  ShaderKind kind;
  bool transparent;
};

struct SubmeshDraw {
  size_t submesh;
  Material* material;
  Look look;
};

// A draw before it is sorted into its list: small, so sorting moves little.
struct Entry {
  uint32_t submesh;  // into Scratch::submeshes
  uint32_t candidate;
  uint32_t order;  // ties keep the order the draws were found in
  float distance;
};

// Kept between builds for its capacity. The three entry lists are refilled for each camera, the
// rest once a build.
struct Scratch {
  std::vector<Candidate> candidates;
  std::vector<SubmeshDraw> submeshes;
  std::vector<Entry> sky, opaque, transparent;
  // World matrices of the parents of renderers, each worked out once a build (many renderers
  // share a parent: a runner's parts, a track's pieces).
  PointerTable<Object, mat4> parent_worlds;
  PointerTable<Material, Look> looks;
};

// The same product, in the same order, as Object::local_to_world.
mat4 world_of(Scratch& s, const Object& o);

mat4 parent_world(Scratch& s, const Object& parent) {
  if (const mat4* known = s.parent_worlds.find(&parent)) return *known;
  // The recursion adds the ancestors before this parent's own entry, and matrices are returned by
  // value, because an add may move the table's storage.
  const mat4 m = world_of(s, parent);
  s.parent_worlds.add(&parent, m);
  return m;
}

mat4 world_of(Scratch& s, const Object& o) {
  const Object* p = o.parent();
  return p ? parent_world(s, *p) * o.local_matrix() : o.local_matrix();
}

void add_candidate(Scratch& s, const std::shared_ptr<Mesh>& mesh, Renderer& r,
                   const SkinnedMeshRenderer* skinned) {
  const auto first = static_cast<uint32_t>(s.submeshes.size());
  for (size_t i = 0; i < mesh->submeshes.size(); ++i) {
    // Skipped submeshes leave i untouched, so the stored index still refers to the mesh's own
    // submesh list.
    if (mesh->submeshes[i].empty()) continue;
    Material* m = r.shared_material(static_cast<size_t>(mesh->material_slot(i)));
    if (!m) continue;
    Look look;
    if (const Look* known = s.looks.find(m)) {
      look = *known;
    } else {
      look.kind = shader_kind(m->shader);
      look.transparent = look.kind != ShaderKind::Sky && is_transparent(*m);
      s.looks.add(m, look);
    }
    s.submeshes.push_back({i, m, look});
  }
  // With nothing to draw there is no candidate, and the world matrix is not worked out.
  if (s.submeshes.size() == first) return;
  Candidate& c = s.candidates.emplace_back();
  c.mesh = &mesh;
  c.skinned = skinned;
  c.layer = r.object()->layer();
  c.model = world_of(s, *r.object());
  c.first = first;
  c.end = static_cast<uint32_t>(s.submeshes.size());
  // Just one of position and box is filled, so readers must know which kind of candidate they
  // hold.
  if (skinned)
    c.position = r.object()->position();
  else
    c.box = world_box(mesh->bounds, c.model);
}

void add_entries(Scratch& s, uint32_t candidate, float distance) {
  const Candidate& c = s.candidates[candidate];
  for (uint32_t i = c.first; i < c.end; ++i) {
    const Look& look = s.submeshes[i].look;
    std::vector<Entry>& to = look.kind == ShaderKind::Sky ? s.sky
                             : look.transparent           ? s.transparent
                                                          : s.opaque;
    // The list's length serves as a unique order number, which gives std::sort, itself not stable,
    // a fixed result for ties.
    to.push_back({i, candidate, static_cast<uint32_t>(to.size()), distance});
  }
}

void emit(const Scratch& s, const std::vector<Entry>& entries, std::vector<MeshDraw>& out) {
  out.reserve(entries.size());
  for (const Entry& e : entries) {
    const Candidate& c = s.candidates[e.candidate];
    const SubmeshDraw& sd = s.submeshes[e.submesh];
    MeshDraw& d = out.emplace_back();
    // Copies the shared_ptr, so the list keeps the mesh alive; the material and the skinned
    // renderer stay borrowed pointers.
    d.mesh = *c.mesh;
    d.submesh = sd.submesh;
    d.material = sd.material;
    d.kind = sd.look.kind;
    d.model = c.model;
    d.skinned = c.skinned;
    d.distance = e.distance;
  }
}

}  // namespace

ShaderKind shader_kind(std::string_view name) {
  if (name == "unlit") return ShaderKind::Unlit;
  // A prefix match, unlike the exact names around it, so "sky" followed by anything is a sky,
  // while "unlit" with a suffix falls through to Toon.
  if (starts_with(name, "sky")) return ShaderKind::Sky;
  if (name == "water") return ShaderKind::Water;
  if (name == "fog_plane") return ShaderKind::FogPlane;
  return ShaderKind::Toon;
}

bool is_transparent(const Material& m) {
  const ShaderKind k = shader_kind(m.shader);
  if (k == ShaderKind::FogPlane) return true;
  if (k == ShaderKind::Sky || k == ShaderKind::Water) return false;
  // Toon materials prefer "_ColorMain" and fall back to "_Color"; unlit ones read "_Color" alone.
  // A material without the chosen colour counts as opaque, as does an alpha of exactly 1.
  const char* main =
      k == ShaderKind::Unlit ? "_Color" : (m.has_color("_ColorMain") ? "_ColorMain" : "_Color");
  return m.has_color(main) && m.get_color(main).a < 1.0f;
}

void build_draw_lists(World& world, FrameTarget target, FrameDrawList& out) {
  std::vector<Camera*> cameras = world.find_objects_of_type<Camera>();
  std::erase_if(cameras, [](Camera* c) { return !c->enabled(); });
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // Resizing instead of clearing keeps the surviving passes and the capacity of their lists, which
  // is why each list is emptied by hand below.
  out.passes.resize(cameras.size());
  for (CameraPass& pass : out.passes) {
    pass.sky.clear();
    pass.opaque.clear();
    pass.transparent.clear();
    pass.lines.clear();
    pass.particles.clear();
    pass.sprites.clear();
    pass.decals.clear();
  }
  if (cameras.empty()) return;

  // What any camera may draw, with its world matrix, bounds and materials, once for every camera.
  static thread_local Scratch scratch;
  scratch.candidates.clear();
  scratch.submeshes.clear();
  // Both tables are keyed by address, and a new object may sit where an old one was, so entries
  // must not survive into another build.
  scratch.parent_worlds.clear();
  scratch.looks.clear();
  for (MeshRenderer* r : world.find_objects_of_type<MeshRenderer>()) {
    if (!r->enabled()) continue;
    const MeshFilter* f = r->object()->get<MeshFilter>();
    if (!f || !f->mesh || f->mesh->submeshes.empty()) continue;
    add_candidate(scratch, f->mesh, *r, nullptr);
  }
  // Candidates below this index are plain meshes with a box, those from it on are skinned with a
  // position. The camera loop relies on the two groups being gathered in this order.
  const size_t plain_end = scratch.candidates.size();
  for (SkinnedMeshRenderer* r : world.find_objects_of_type<SkinnedMeshRenderer>()) {
    if (!r->enabled() || !r->shared_mesh) continue;
    add_candidate(scratch, r->shared_mesh, *r, r);
  }
  std::vector<LineRenderer*> lines = world.find_objects_of_type<LineRenderer>();
  std::erase_if(lines, [](LineRenderer* l) { return !l->enabled() || l->positions.size() < 2; });
  std::vector<ParticleSystem*> particles = world.find_objects_of_type<ParticleSystem>();
  std::erase_if(particles,
                [](ParticleSystem* p) { return !p->enabled() || p->particle_count() == 0; });
  std::vector<SpriteRenderer*> sprites = world.find_objects_of_type<SpriteRenderer>();
  std::erase_if(sprites, [](SpriteRenderer* s) { return !s->enabled(); });
  std::stable_sort(sprites.begin(), sprites.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
    return a->sorting_order < b->sorting_order;
  });
  std::vector<DecalProjector*> decals = world.find_objects_of_type<DecalProjector>();
  std::erase_if(decals, [](DecalProjector* d) { return !d->enabled() || d->fade <= 0.0f; });

  for (size_t ci = 0; ci < cameras.size(); ++ci) {
    Camera* cam = cameras[ci];
    CameraPass& pass = out.passes[ci];
    pass.camera = cam;

    const vec4 vp = cam->viewport;
    const float x0 = clamp01(vp.x), y0 = clamp01(vp.y);
    const float x1 = clamp01(vp.x + vp.z), y1 = clamp01(vp.y + vp.w);
    // Rounds edges rather than sizes, as main_camera_view does; the two must stay in step or
    // labels drift from the picture.
    pass.x = static_cast<int>(std::lround(x0 * static_cast<float>(target.width)));
    pass.y = static_cast<int>(std::lround(y0 * static_cast<float>(target.height)));
    pass.width = static_cast<int>(std::lround(x1 * static_cast<float>(target.width))) - pass.x;
    pass.height = static_cast<int>(std::lround(y1 * static_cast<float>(target.height))) - pass.y;
    const Object& co = *cam->object();
    pass.position = co.position();
    pass.forward = co.forward();
    pass.view = camera_view_matrix(co);
    const float aspect =
        pass.height > 0 ? static_cast<float>(pass.width) / static_cast<float>(pass.height) : 1.0f;
    pass.projection = camera_projection(cam->field_of_view, aspect, cam->near_clip, cam->far_clip);
    // The pass stays, with matrices but empty lists, so passes and cameras keep matching indices.
    if (pass.width <= 0 || pass.height <= 0) continue;
    // Projection times view gives planes in world space, the space the candidates' boxes are in.
    const Frustum frustum(pass.projection * pass.view);

    scratch.sky.clear();
    scratch.opaque.clear();
    scratch.transparent.clear();
    for (size_t i = 0; i < scratch.candidates.size(); ++i) {
      const Candidate& c = scratch.candidates[i];
      if (!cam->draws_layer(c.layer)) continue;
      if (i < plain_end) {
        if (!frustum.touches(c.box)) continue;
        add_entries(scratch, static_cast<uint32_t>(i), glm::length(c.box.center - pass.position));
      } else {
        add_entries(scratch, static_cast<uint32_t>(i), glm::length(c.position - pass.position));
      }
    }
    // Opaque draws grouped by look and then material, transparent ones far to near; ties keep the
    // order the draws were found in.
    const auto& subs = scratch.submeshes;
    std::sort(scratch.opaque.begin(), scratch.opaque.end(),
              [&subs](const Entry& a, const Entry& b) {
                const SubmeshDraw &x = subs[a.submesh], &y = subs[b.submesh];
                if (x.look.kind != y.look.kind) return x.look.kind < y.look.kind;
                // std::less gives a total order even for unrelated pointers. Grouping is all that
                // matters here: which material comes first depends on addresses and may change
                // between runs.
                if (x.material != y.material)
                  return std::less<const Material*>()(x.material, y.material);
                return a.order < b.order;
              });
    std::sort(scratch.transparent.begin(), scratch.transparent.end(),
              [](const Entry& a, const Entry& b) {
                if (a.distance != b.distance) return a.distance > b.distance;
                return a.order < b.order;
              });
    emit(scratch, scratch.sky, pass.sky);
    emit(scratch, scratch.opaque, pass.opaque);
    emit(scratch, scratch.transparent, pass.transparent);

    // Lines, particles, sprites and decals are tested by layer only, not against the frustum.
    auto on_layer = [cam](const Component* c) { return cam->draws_layer(c->object()->layer()); };
    for (LineRenderer* l : lines)
      if (on_layer(l)) pass.lines.push_back(l);
    for (ParticleSystem* p : particles)
      if (on_layer(p)) pass.particles.push_back(p);
    for (SpriteRenderer* s : sprites)
      if (on_layer(s)) pass.sprites.push_back(s);
    for (DecalProjector* d : decals)
      if (on_layer(d)) pass.decals.push_back(d);
  }
}

bool decal_surface(const DecalProjector& decal, const CameraPass& pass, float* distance) {
  const vec3 origin = decal.object()->position();
  const vec3 dir = decal.object()->forward();
  // Starts at the box's depth and shrinks with each hit, so later boxes must begin nearer. With
  // size.z 10, a box spanning 3..5 along the ray sets it to 3, and one starting at 4 is then
  // rejected.
  float best = decal.size.z;
  bool hit = false;
  // These draws already passed the camera's layer and frustum tests, so the same decal can land
  // differently in another camera's pass.
  for (const MeshDraw& d : pass.opaque) {
    const WorldBox b = world_box(d.mesh->bounds, d.model);
    // Slab test of the ray against the box.
    float t0 = 0.0f, t1 = best;
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
      const float lo = b.center[i] - b.extents[i], hi = b.center[i] + b.extents[i];
      // The ray runs almost parallel to this slab, so dividing would blow up; it is either between
      // the two faces all along or misses the box.
      if (std::abs(dir[i]) < 1e-8f) {
        inside = origin[i] >= lo && origin[i] <= hi;
        continue;
      }
      float a = (lo - origin[i]) / dir[i], c = (hi - origin[i]) / dir[i];
      // A negative direction meets the high face first, so the pair is put in entry, exit order.
      if (a > c) std::swap(a, c);
      t0 = std::max(t0, a);
      t1 = std::min(t1, c);
      inside = t0 <= t1;
    }
    // A ray starting inside a box has t0 = 0 and hits at distance 0. The strict test means a
    // surface at exactly size.z does not count.
    if (inside && t0 < best) {
      best = t0;
      hit = true;
    }
  }
  // On a miss the caller's distance is left as it was; a null pointer asks only whether there is a
  // hit.
  if (hit && distance) *distance = best;
  return hit;
}

}  // namespace eng
