// Sweeping cross-section profiles along a spline's samples (the rules are in spline_mesh.h).
#include "engine/spline/spline_mesh.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/mesh/mesh_renderer.h"

namespace eng {

void SplineMeshChannel::fields(FieldVisitor& v) {
  v.field("profile", profile);
  v.field("uv_scale", uv_scale);
  v.field("uv_rotation", uv_rotation);
  v.field("material_slot", material_slot);
}

void SplineMesh::fields(FieldVisitor& v) {
  v.field("spline", spline);
  v.field("channels", channels);
}

void SplineMesh::set_uv_rotation(size_t channel, float degrees) {
  if (channel < channels.size()) channels[channel].uv_rotation = degrees;
}

Spline* SplineMesh::source() const {
  if (Spline* s = spline.get()) return s;
  return object() ? object()->get<Spline>() : nullptr;
}

namespace {

// Per profile point: its 2-D normal (the left of the direction of travel, averaged over the two
// edges it joins; zero-length edges do not count) and its distance along the profile.
void profile_frame(const std::vector<vec2>& profile, std::vector<vec2>& normals,
                   std::vector<float>& along) {
  const size_t k = profile.size();
  std::vector<vec2> edge(k > 0 ? k - 1 : 0);
  for (size_t j = 0; j + 1 < k; ++j) {
    const vec2 d = normalize_safe(profile[j + 1] - profile[j]);
    edge[j] = vec2(-d.y, d.x);
  }
  normals.assign(k, vec2(0.0f));
  along.assign(k, 0.0f);
  for (size_t j = 0; j < k; ++j) {
    vec2 n(0.0f);
    if (j > 0) n += edge[j - 1];
    if (j + 1 < k) n += edge[j];
    normals[j] = normalize_safe(n);
    if (j > 0) along[j] = along[j - 1] + distance(profile[j - 1], profile[j]);
  }
}

vec2 rotate_uv(const vec2& uv, float degrees) {
  if (degrees == 0.0f) return uv;
  const float a = degrees * deg_to_rad;
  const float c = std::cos(a), s = std::sin(a);
  const vec2 d = uv - vec2(0.5f);
  return vec2(d.x * c - d.y * s, d.x * s + d.y * c) + vec2(0.5f);
}

}  // namespace

void SplineMesh::rebuild() {
  Object* self = object();
  if (!self) return;
  MeshFilter* filter = self->get_or_add<MeshFilter>();
  if (!filter->mesh) filter->mesh = std::make_shared<Mesh>(self->name());
  mesh_ = filter->mesh;
  Mesh& m = *mesh_;
  m.clear();

  Spline* s = source();
  if (s && !s->built()) s->rebuild();
  const std::vector<SplineSample> empty;
  const std::vector<SplineSample>& samples = s ? s->samples() : empty;
  const size_t rings = samples.size();

  // Each ring's frame, shared by every channel. Up is made square to forward (a rewritten up may
  // not be), and a ring whose up gives no right keeps the previous ring's.
  std::vector<vec3> rights(rings), ups(rings);
  vec3 last_right = world_right;
  for (size_t i = 0; i < rings; ++i) {
    const SplineSample& smp = samples[i];
    const vec3 up = smp.up == vec3(0.0f) ? world_up : smp.up;
    vec3 r = normalize_safe(cross(up, smp.forward));
    if (r == vec3(0.0f)) r = last_right;
    last_right = r;
    rights[i] = r;
    ups[i] = normalize_safe(cross(smp.forward, r));
    if (ups[i] == vec3(0.0f)) ups[i] = up;
  }

  // The samples are in world space and the mesh in this object's: one inverse for every vertex.
  const mat4 to_local = self->world_to_local();
  const quat to_local_turn = glm::inverse(self->rotation());
  std::vector<vec2> normals2;
  std::vector<float> along;
  for (const SplineMeshChannel& ch : channels) {
    m.submeshes.emplace_back();
    m.submesh_materials.push_back(ch.material_slot);
    const size_t k = ch.profile.size();
    if (k < 2 || rings == 0) continue;
    profile_frame(ch.profile, normals2, along);
    const float width = along.back() > 0.0f ? along.back() : 1.0f;
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());

    for (size_t i = 0; i < rings; ++i) {
      const SplineSample& smp = samples[i];
      const float v = static_cast<float>(s->sample_distance(i)) * ch.uv_scale / width;
      for (size_t j = 0; j < k; ++j) {
        const vec2& p = ch.profile[j];
        const vec2& n = normals2[j];
        m.vertices.push_back(
            multiply_point(to_local, smp.position + rights[i] * p.x + ups[i] * p.y));
        m.normals.push_back(to_local_turn * (rights[i] * n.x + ups[i] * n.y));
        m.uv.push_back(rotate_uv(vec2(along[j] / width, v), ch.uv_rotation));
      }
    }

    std::vector<uint32_t>& tris = m.submeshes.back();
    for (size_t i = 0; i + 1 < rings; ++i) {
      for (size_t j = 0; j + 1 < k; ++j) {
        // A repeated profile point (a hard edge) has no width to fill.
        if (along[j + 1] == along[j]) continue;
        const uint32_t a = base + static_cast<uint32_t>(i * k + j);
        const uint32_t b = a + 1;
        const uint32_t c = a + static_cast<uint32_t>(k);
        const uint32_t d = c + 1;
        tris.insert(tris.end(), {a, c, b, b, c, d});
      }
    }
  }
  m.recalculate_bounds();
  m.recalculate_tangents();
}

}  // namespace eng
