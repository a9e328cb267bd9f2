// CPU skinning for SkinnedMeshRenderer: the skin matrices of the current pose and the bake into a
// plain mesh (the definitions are at the top of the header).
#include "engine/mesh/skinned_mesh_renderer.h"

#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/mesh/mesh_file.h"

namespace eng {

namespace {

bool invertible(const mat4& m) {
  const float d = glm::determinant(m);
  return d != 0.0f && std::isfinite(d);
}

// The matrix that takes world space to the renderer's local space, and whether the lossy scale
// still has to be put back (false when the object's matrix could not be inverted and its position
// and rotation alone were used).
mat4 world_to_renderer(const Object& o, bool& scaled) {
  const mat4 r = o.local_to_world();
  scaled = invertible(r);
  if (scaled) return glm::inverse(r);
  return glm::inverse(trs(o.position(), o.rotation(), vec3(1.0f)));
}

void skin_into(const SkinnedMeshRenderer& smr, const mat4& to_local, std::vector<mat4>& out) {
  const Mesh* mesh = smr.shared_mesh.get();
  const size_t n = smr.bones.size();
  out.assign(n, mat4(1.0f));
  for (size_t i = 0; i < n; ++i) {
    const Object* bone = smr.bones[i].get();
    if (!bone || !mesh || i >= mesh->bind_poses.size()) continue;
    out[i] = to_local * bone->local_to_world() * mesh->bind_poses[i];
  }
}

}  // namespace

bool SkinnedMeshRenderer::resolve_mesh() {
  if (!shared_mesh && !mesh_name.empty()) shared_mesh = meshes().get(mesh_name);
  return shared_mesh != nullptr;
}

void SkinnedMeshRenderer::preload() {
  Renderer::preload();
  if (!shared_mesh && !mesh_name.empty()) meshes().get(mesh_name);
}

void SkinnedMeshRenderer::on_create() {
  Renderer::on_create();
  resolve_mesh();
}

void SkinnedMeshRenderer::skin_matrices(std::vector<mat4>& out) const {
  bool scaled = false;
  const mat4 to_local = object() ? world_to_renderer(*object(), scaled) : mat4(1.0f);
  skin_into(*this, to_local, out);
}

std::vector<mat4> SkinnedMeshRenderer::skin_matrices() const {
  std::vector<mat4> out;
  skin_matrices(out);
  return out;
}

void SkinnedMeshRenderer::bake_mesh(Mesh& out) const {
  const Mesh* src = shared_mesh.get();
  if (!src) {
    out.clear();
    return;
  }
  bool scaled = false;
  const mat4 to_local = object() ? world_to_renderer(*object(), scaled) : mat4(1.0f);
  // Mesh space is the renderer's local space, so the identity skin in the bake is the scale alone.
  const mat4 rescale = scaled ? glm::scale(mat4(1.0f), object()->world_scale()) : mat4(1.0f);

  // Per bone: the position matrix and the normal matrix; one more at the end for "no bone" (the
  // identity skin), so a bad index or an unweighted vertex needs no special case below.
  thread_local std::vector<mat4> skin;
  thread_local std::vector<mat3> normal_m;
  skin_into(*this, to_local, skin);
  for (size_t i = 0; i < skin.size(); ++i)
    skin[i] = !bones[i] || i >= src->bind_poses.size() ? rescale : rescale * skin[i];
  skin.push_back(rescale);
  const size_t identity = skin.size() - 1;
  normal_m.resize(skin.size());
  for (size_t i = 0; i < skin.size(); ++i) normal_m[i] = glm::inverseTranspose(mat3(skin[i]));

  const size_t nv = src->vertices.size();
  const bool has_normals = src->normals.size() == nv;
  const bool has_tangents = src->tangents.size() == nv;
  const bool has_weights = src->bone_weights.size() == nv;
  out.vertices.resize(nv);
  if (has_normals)
    out.normals.resize(nv);
  else
    out.normals.clear();
  if (has_tangents)
    out.tangents.resize(nv);
  else
    out.tangents.clear();

  for (size_t v = 0; v < nv; ++v) {
    mat4 k(0.0f);
    mat3 nk(0.0f);
    float total = 0.0f;
    if (has_weights) {
      const BoneWeight& bw = src->bone_weights[v];
      for (int j = 0; j < 4; ++j) {
        const float w = bw.weight[j];
        if (w == 0.0f) continue;
        const size_t b = bw.index[j] >= 0 && static_cast<size_t>(bw.index[j]) < identity
                             ? static_cast<size_t>(bw.index[j])
                             : identity;
        k += skin[b] * w;
        nk += normal_m[b] * w;
        total += w;
      }
    }
    if (total == 0.0f) {
      k = skin[identity];
      nk = normal_m[identity];
    }
    out.vertices[v] = vec3(k * vec4(src->vertices[v], 1.0f));
    if (has_normals) out.normals[v] = normalize_safe(nk * src->normals[v]);
    if (has_tangents) {
      const vec4& t = src->tangents[v];
      out.tangents[v] = vec4(normalize_safe(mat3(k) * vec3(t)), t.w);
    }
  }

  out.uv = src->uv;
  out.uv2 = src->uv2;
  out.colors = src->colors;
  out.submeshes = src->submeshes;
  out.submesh_materials = src->submesh_materials;
  out.bone_weights.clear();
  out.bind_poses.clear();
  out.recalculate_bounds();
}

void SkinnedMeshRenderer::fields(FieldVisitor& v) {
  Renderer::fields(v);
  v.field("root_bone", root_bone);
  v.field("bones", bones);
  v.field("mesh_name", mesh_name);
  v.field("update_when_offscreen", update_when_offscreen);
}

}  // namespace eng
