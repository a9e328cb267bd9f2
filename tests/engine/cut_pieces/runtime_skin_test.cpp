// What the cutting code does with skinned renderers at run time: snapshot a posed renderer (bake,
// bone weights, bind poses of the current pose), build a new renderer over a copied skeleton from
// that snapshot, and find it posing like the original as both skeletons move on.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/mesh/skinned_mesh_renderer.h"

namespace eng::test {
namespace {

void expect_near(const vec3& a, const vec3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Runner / Rig (scaled 1.2) / A / B / C, a chain along +y, and the renderer Runner / Body. The mesh
// is a column of vertices blended across neighbouring bones, in two sub-meshes.
struct Chain {
  Object* runner;
  Object* rig;
  std::vector<Object*> bones;
  SkinnedMeshRenderer* smr;

  explicit Chain(World& w) {
    runner = w.create_object("Runner");
    runner->set_position({1, 0, 2});
    rig = w.create_object("Rig", runner);
    rig->set_local_scale(vec3(1.2f));
    Object* parent = rig;
    for (const char* name : {"A", "B", "C"}) {
      Object* b = w.create_object(name, parent);
      b->set_local_position({0, parent == rig ? 0.5f : 0.6f, 0});
      bones.push_back(b);
      parent = b;
    }
    Object* body = w.create_object("Body", runner);
    auto mesh = std::make_shared<Mesh>("column");
    for (int i = 0; i <= 12; ++i) {
      const float y = 0.6f + 0.15f * static_cast<float>(i);
      for (float x : {-0.1f, 0.1f}) {
        mesh->vertices.push_back({x, y, 0.05f});
        mesh->normals.push_back(normalize(vec3(x, 0, 1)));
        BoneWeight bw;
        const float f = static_cast<float>(i) / 12.0f * 2.0f;  // 0 (A) .. 2 (C)
        const int lo = std::min(1, static_cast<int>(f));
        bw.index[0] = lo;
        bw.index[1] = lo + 1;
        bw.weight[1] = f - static_cast<float>(lo);
        bw.weight[0] = 1.0f - bw.weight[1];
        mesh->bone_weights.push_back(bw);
      }
    }
    std::vector<uint32_t> a, b;
    for (uint32_t i = 0; i + 3 < mesh->vertices.size(); i += 2) {
      std::vector<uint32_t>& sub = i < 12 ? a : b;
      sub.insert(sub.end(), {i, i + 1, i + 2, i + 1, i + 3, i + 2});
    }
    mesh->submeshes = {a, b};
    mesh->recalculate_bounds();
    for (Object* bone : bones)
      mesh->bind_poses.push_back(bone->world_to_local() * body->local_to_world());
    smr = body->add<SkinnedMeshRenderer>();
    smr->shared_mesh = mesh;
    smr->root_bone = bones[0];
    smr->bones = {bones[0], bones[1], bones[2]};
  }
  void bend(float degrees) {
    bones[1]->set_local_rotation(angle_axis(degrees, {0, 0, 1}) * bones[1]->local_rotation());
    bones[2]->set_local_rotation(angle_axis(-degrees * 0.5f, {1, 0, 0}) *
                                 bones[2]->local_rotation());
  }
};

// The skin's vertices in world space: the bake drawn at the renderer's position and rotation.
std::vector<vec3> world_skin(const SkinnedMeshRenderer& smr) {
  Mesh baked;
  smr.bake_mesh(baked);
  const Object& o = *smr.object();
  std::vector<vec3> out;
  for (const vec3& v : baked.vertices) out.push_back(o.position() + o.rotation() * v);
  return out;
}

// Copies the objects under (and including) `src` under `parent`, names and local poses only.
Object* copy_tree(World& w, const Object* src, Object* parent) {
  Object* o = w.create_object(src->name(), parent);
  o->set_local_position(src->local_position());
  o->set_local_rotation(src->local_rotation());
  o->set_local_scale(src->local_scale());
  for (const Object* c : src->children()) copy_tree(w, c, o);
  return o;
}

TEST(RuntimeSkin, ARendererBuiltFromASnapshotPosesLikeTheOriginal) {
  World w;
  Chain chain(w);
  chain.runner->set_rotation(angle_axis(30, {0, 1, 0}));
  chain.bend(40);
  const Object* body = chain.smr->object();

  // The snapshot: the current pose baked, the shared mesh's weights, and bind poses of this pose.
  auto split = std::make_shared<Mesh>("Split Mesh");
  chain.smr->bake_mesh(*split);
  split->bone_weights = chain.smr->shared_mesh->bone_weights;
  const mat4 unscale = glm::inverse(glm::scale(mat4(1.0f), body->local_scale()));
  for (const Ref<Object>& b : chain.smr->bones)
    split->bind_poses.push_back(b->world_to_local() * body->local_to_world() * unscale);
  // The slicer adds a cap: one sub-mesh more than the original has.
  split->submeshes.push_back({0, 1, 2});
  split->mark_changed();

  // A new skeleton copied from the posed one, and "Fill" over it.
  Object* clone = w.create_object("Clone");
  clone->set_position_and_rotation(chain.runner->position(), chain.runner->rotation());
  Object* rig = copy_tree(w, chain.rig, clone);
  Object* fill = w.create_object("Fill", clone);
  fill->set_position_and_rotation(body->position(), body->rotation());
  auto* smr = fill->add<SkinnedMeshRenderer>();
  smr->update_when_offscreen = true;
  smr->shared_mesh = split;
  smr->root_bone = rig->find_child("A");
  for (const Ref<Object>& b : chain.smr->bones) smr->bones.emplace_back(rig->find_deep(b->name()));
  ASSERT_EQ(smr->bones.size(), 3u);
  for (const Ref<Object>& b : smr->bones) ASSERT_TRUE(b);

  // At once, and after both skeletons move on the same way.
  for (float more : {0.0f, 25.0f, -70.0f}) {
    SCOPED_TRACE(more);
    chain.bend(more);
    Object* b1 = smr->bones[1];
    Object* b2 = smr->bones[2];
    b1->set_local_rotation(chain.bones[1]->local_rotation());
    b2->set_local_rotation(chain.bones[2]->local_rotation());
    const auto want = world_skin(*chain.smr);
    const auto got = world_skin(*smr);
    ASSERT_EQ(want.size(), got.size());
    // Vertices on one bone follow it exactly. Blended ones were blended once into the snapshot
    // and are blended again from there, which only matches the original in the snapshot's pose
    // (linear blend skinning is not linear in the pose), so away from it they stay close.
    const auto& weights = chain.smr->shared_mesh->bone_weights;
    for (size_t i = 0; i < want.size(); ++i) {
      const bool rigid = weights[i].weight[0] == 1.0f || weights[i].weight[1] == 1.0f;
      expect_near(got[i], want[i], more == 0.0f || rigid ? 1e-4f : 0.05f,
                  "vertex " + std::to_string(i));
    }
  }
  Mesh baked;
  smr->bake_mesh(baked);
  EXPECT_EQ(baked.submeshes.size(), 3u);
}

TEST(RuntimeSkin, TheBakeOfABentSkeletonMatchesSkinningByHand) {
  World w;
  Chain chain(w);
  chain.bend(55);
  const auto got = world_skin(*chain.smr);
  const Mesh& m = *chain.smr->shared_mesh;
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    vec3 p(0.0f);
    for (int j = 0; j < 4; ++j) {
      const BoneWeight& bw = m.bone_weights[v];
      if (bw.weight[j] == 0.0f) continue;
      p += bw.weight[j] *
           vec3(chain.bones[static_cast<size_t>(bw.index[j])]->local_to_world() *
                m.bind_poses[static_cast<size_t>(bw.index[j])] * vec4(m.vertices[v], 1.0f));
    }
    expect_near(got[v], p, 1e-4f, "vertex " + std::to_string(v));
  }
}

}  // namespace
}  // namespace eng::test
