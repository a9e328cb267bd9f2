// A mesh deformed by a skeleton: the runner's body, arms and legs. The renderer names its bones
// (objects anywhere in the scene, usually under its root bone) and its mesh; the mesh carries one
// bind pose per bone and up to four bone weights per vertex. Drawing skins on the GPU with
// skin_matrices(); bake_mesh skins the current pose on the CPU into a plain mesh, which the
// cutting code slices and the spheres effect reads every late step.
//
// Definitions (B_i the world matrix of bones[i], P_i = shared_mesh->bind_poses[i], R the
// renderer object's world matrix, s its lossy scale, w_ij the weights of vertex j):
//   skin matrix      S_i = inverse(R) * B_i * P_i: mesh space to the renderer's local space;
//   baked position   p'_j = diag(s) * sum_i w_ij S_i p_j;
//   baked normal     n'_j = normalize(sum_i w_ij N_i n_j) with N_i = inverse-transpose of the
//                    upper 3x3 of diag(s) * S_i;
//   baked tangent    t'_j = normalize(sum_i w_ij (diag(s) * S_i) t_j.xyz), t_j.w kept.
// So the bake is in the renderer's local space with its scale put back: when R has no skew,
// diag(s) * inverse(R) is the inverse of the renderer's position and rotation alone, and a piece of
// the bake drawn at the renderer's position and rotation with unit scale lands where the skinned
// mesh is drawn. When R cannot be inverted (a zero scale) the position-and-rotation inverse is
// used directly. Weights are used as stored (meshes are made to sum to 1); a vertex whose
// weights sum to 0, a bone index past the bones or bind poses, and a missing (destroyed or null)
// bone all count as the identity skin matrix: such vertices keep their bind position in the
// renderer's space.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_renderer.h"

namespace eng {

class Object;

class SkinnedMeshRenderer : public Renderer {
  ENG_COMPONENT(SkinnedMeshRenderer)
 public:
  // --- authored ---------------------------------------------------------------------------------
  // The top of the skeleton this renderer is skinned to; game code searches bones under it.
  Ref<Object> root_bone;
  // Bone i is the one the mesh's bind pose i and bone weight index i refer to.
  std::vector<Ref<Object>> bones;
  // A mesh file by name (MeshLibrary), resolved at creation when shared_mesh is still empty.
  std::string mesh_name;
  // Kept for the renderer room: skin even when the bounds are off screen.
  bool update_when_offscreen = false;

  // --- run time ---------------------------------------------------------------------------------
  // The rest mesh with bone weights and bind poses; shared, never changed by skinning.
  std::shared_ptr<Mesh> shared_mesh;

  // Loads mesh_name through meshes() when shared_mesh is empty; true when a mesh is set after.
  bool resolve_mesh();

  // S_i for every bone (see the top of this file): what a GPU skinning pass multiplies by before
  // the renderer's own world matrix.
  std::vector<mat4> skin_matrices() const;
  void skin_matrices(std::vector<mat4>& out) const;

  // Skins the current pose into `out`: positions, normals and tangents as defined above; uv, uv2,
  // colours, sub-meshes and their material slots copied from the shared mesh; no bone weights or
  // bind poses (the bake is a plain mesh); bounds recalculated. Out's name is left alone and its
  // buffers are reused, so baking every frame into the same mesh does not allocate. Without a
  // shared mesh `out` is emptied.
  void bake_mesh(Mesh& out) const;

  void fields(FieldVisitor& v) override;
  // The materials and mesh_name into their libraries, leaving the renderer as it is.
  void preload() override;

 protected:
  void on_create() override;
};

}  // namespace eng
