// Skinned renderers: the bake's space (local with the lossy scale put back), linear blend skinning
// of positions and normals on a two-bone bar, what missing bones and bad weights do, buffer reuse,
// and the component as data (bones remapped in copies, the mesh found by name).
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/register.h"
#include "engine/mesh/skinned_mesh_renderer.h"

namespace eng::test {
namespace {

// Compares baked vertices, normals and tangents with values worked out by hand or rebuilt from the
// objects' transforms. The baking tests build a small rig whose constructor records the bind
// poses, then move, pose or damage it and bake into a separate output mesh. That order matters:
// the bind poses describe the pose at construction, so only changes made afterwards show up as
// skinning. The rig and its renderer share one mesh, so editing the mesh through the rig changes
// what the next bake reads. The last test bakes nothing and checks instead how a copied hierarchy
// resolves its references.
void expect_near(const vec3& a, const vec3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A bar standing on the origin: Rig / Upper (at 0) / Lower (at y 1), and the renderer Rig / Skin.
// Vertex 0 (y 0) follows Upper, vertex 1 (y 1) is half and half, vertex 2 (y 2) follows Lower,
// vertex 3 (y 2) has no weight at all. Bind poses are taken from the rest pose as built.
struct Bar {
  Object* rig;
  Object* upper;
  Object* lower;
  Object* skin;
  SkinnedMeshRenderer* smr;
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("bar");

  // The scale goes on Skin alone, a sibling of the bones, so it changes the renderer's space
  // without scaling the bones.
  explicit Bar(World& w, vec3 skin_scale = vec3(1.0f)) {
    rig = w.create_object("Rig");
    upper = w.create_object("Upper", rig);
    lower = w.create_object("Lower", upper);
    lower->set_local_position({0, 1, 0});
    skin = w.create_object("Skin", rig);
    skin->set_local_scale(skin_scale);
    mesh->vertices = {{0.1f, 0, 0}, {0.1f, 1, 0}, {0.1f, 2, 0}, {0.1f, 2, 0}};
    // Normal 1 is tilted on purpose: a normal along one axis keeps its direction under a
    // non-uniform scale, so it could not show whether the inverse transpose is used.
    mesh->normals = {{1, 0, 0}, {0.6f, 0.8f, 0}, {1, 0, 0}, {1, 0, 0}};
    mesh->tangents = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, -1}, {0, 1, 0, 1}};
    mesh->uv = {{0, 0}, {0, 0.5f}, {0, 1}, {1, 1}};
    mesh->submeshes = {{0, 1, 2}, {1, 3, 2}};
    // Deliberately not in 0, 1 order, so a bake that filled in default indices instead of copying
    // them would be noticed.
    mesh->submesh_materials = {1, 0};
    mesh->bone_weights.resize(4);
    // Each entry lists four bone indices, then four weights. Unused slots name bone 0 with weight
    // 0 and so add nothing.
    mesh->bone_weights[0] = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    mesh->bone_weights[1] = {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}};
    mesh->bone_weights[2] = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    mesh->bone_weights[3] = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    // Each bind pose takes a point from Skin's local space to the bone's local space at rest. The
    // order must match the bones list below, because one weight index selects from both.
    for (Object* b : {upper, lower})
      mesh->bind_poses.push_back(b->world_to_local() * skin->local_to_world());
    smr = skin->add<SkinnedMeshRenderer>();
    smr->root_bone = upper;
    smr->bones = {upper, lower};
    smr->shared_mesh = mesh;
  }
};

TEST(SkinnedBake, RestPoseGivesTheMeshInTheRenderersScaledLocalSpace) {
  World w;
  Bar bar(w, {2.0f, 0.5f, 1.0f});
  // Moving Rig carries the bones and Skin together, so the motion cancels out and the expected
  // vertices need no rig transform.
  bar.rig->set_position({2, 3, 4});
  bar.rig->set_rotation(from_euler(0, 30, 10));
  Mesh out("bake");
  bar.smr->bake_mesh(out);
  ASSERT_EQ(out.vertices.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    expect_near(out.vertices[i], bar.mesh->vertices[i] * vec3(2.0f, 0.5f, 1.0f), 1e-5f,
                "vertex " + std::to_string(i));
  // Normals take the inverse transpose of the scale: (0.6, 0.8, 0) under (2, 0.5, 1).
  expect_near(out.normals[1], normalize_safe(vec3(0.3f, 1.6f, 0)), 1e-5f, "normal 1");
  EXPECT_EQ(out.name, "bake");
  EXPECT_EQ(out.uv, bar.mesh->uv);
  EXPECT_EQ(out.submeshes, bar.mesh->submeshes);
  EXPECT_EQ(out.submesh_materials, bar.mesh->submesh_materials);
  EXPECT_TRUE(out.bone_weights.empty() && out.bind_poses.empty()) << "a bake is a plain mesh";
  // The scaled vertices all have x 0.2 and y from 0 to 1 (2 times 0.5), so this point lies on the
  // edge of the bounds.
  EXPECT_TRUE(out.bounds.contains(vec3(0.2f, 1.0f, 0.0f)));
  EXPECT_FALSE(out.bounds.contains(vec3(0.2f, 1.5f, 0.0f))) << "bounds follow the scaled vertices";
}

TEST(SkinnedBake, PosedVerticesAreTheWeightedBlendOfTheirBonesRigidMotions) {
  World w;
  Bar bar(w);
  bar.lower->set_local_rotation(from_euler(0, 0, 90));
  Mesh out;
  bar.smr->bake_mesh(out);
  expect_near(out.vertices[0], {0.1f, 0, 0}, 1e-5f, "on the upper bone");
  // Lower's offset (0.1, 1, 0) turned a quarter about Z is (-1, 0.1, 0), from (0, 1, 0).
  expect_near(out.vertices[2], {-1.0f, 1.1f, 0}, 1e-5f, "on the lower bone");
  // Half of (0.1, 1, 0) and half of (0, 1.1, 0).
  expect_near(out.vertices[1], {0.05f, 1.05f, 0}, 1e-5f, "half and half");
  expect_near(out.normals[2], {0, 1, 0}, 1e-5f, "normal turns with its bone");
  // The two unit normals add up to (-0.2, 1.4, 0). Their half and half blend is only about 0.707
  // long, so without normalising the result would be too short.
  expect_near(out.normals[1], normalize_safe(vec3(0.6f, 0.8f, 0) + vec3(-0.8f, 0.6f, 0)), 1e-5f,
              "blended normal, normalised");
  expect_near(vec3(out.tangents[2]), {-1, 0, 0}, 1e-5f, "tangent turns with its bone");
  EXPECT_EQ(out.tangents[2].w, -1.0f) << "the tangent's sign is kept";
}

TEST(SkinnedBake, TheBakeDrawnAtThePositionAndRotationLandsOnTheSkin) {
  World w;
  Bar bar(w, {1.5f, 0.8f, 1.2f});
  bar.rig->set_position({-3, 1, 7});
  bar.rig->set_rotation(from_euler(20, -45, 5));
  bar.upper->set_local_rotation(from_euler(15, 0, -20));
  bar.lower->set_local_rotation(from_euler(-30, 40, 60));
  // A non-uniform bone scale makes the blended matrices more than rotations and offsets, and the
  // positions must still agree.
  bar.lower->set_local_scale({1.0f, 1.3f, 0.7f});
  Mesh out;
  bar.smr->bake_mesh(out);
  const std::vector<mat4> skin = bar.smr->skin_matrices();
  ASSERT_EQ(skin.size(), 2u);
  // The bake already contains the renderer's scale, so it is placed with scale 1 here; using
  // local_to_world would apply the scale twice.
  const mat4 unscaled = trs(bar.skin->position(), bar.skin->rotation(), vec3(1.0f));
  // Vertex 3 is left out: its weights are all zero, so the blend below would be a zero matrix
  // rather than the bind position.
  for (size_t v = 0; v < 3; ++v) {
    const BoneWeight& bw = bar.mesh->bone_weights[v];
    mat4 blend(0.0f);
    for (int j = 0; j < 4; ++j) blend += skin[static_cast<size_t>(bw.index[j])] * bw.weight[j];
    const vec3 drawn = multiply_point(bar.skin->local_to_world() * blend, bar.mesh->vertices[v]);
    expect_near(multiply_point(unscaled, out.vertices[v]), drawn, 1e-4f,
                "vertex " + std::to_string(v));
  }
  // The skin matrix is inverse(renderer) * bone * bind pose.
  const mat4 expected =
      bar.skin->world_to_local() * bar.lower->local_to_world() * bar.mesh->bind_poses[1];
  // glm matrices are indexed by column first, then row.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(skin[1][c][r], expected[c][r], 1e-5f);
}

TEST(SkinnedBake, MissingBonesAndBadWeightsKeepTheBindPosition) {
  World w;
  struct Case {
    const char* what;
    std::function<void(Bar&, World&)> spoil;
  };
  // Every case makes bone index 1 unusable in a different way and leaves index 0 intact, so vertex
  // 2 must fall back while vertex 0 still follows Upper.
  const std::vector<Case> cases = {
      {"destroyed bone",
       [](Bar& b, World& world) {
         world.destroy(b.lower);
         world.frame(1.0f / 60);
       }},
      {"bone list too short", [](Bar& b, World&) { b.smr->bones.resize(1); }},
      {"bind poses too few", [](Bar& b, World&) { b.mesh->bind_poses.resize(1); }},
      {"null bone", [](Bar& b, World&) { b.smr->bones[1] = nullptr; }},
  };
  for (const Case& c : cases) {
    Bar bar(w, {2, 2, 2});
    // Both bones are turned, so a vertex 2 that wrongly followed either one would leave its bind
    // position.
    bar.upper->set_local_rotation(from_euler(0, 0, 90));
    bar.lower->set_local_rotation(from_euler(0, 0, 90));
    c.spoil(bar, w);
    Mesh out;
    bar.smr->bake_mesh(out);
    // The fallback still takes the renderer's scale: (0.1, 2, 0) becomes (0.2, 4, 0).
    expect_near(out.vertices[2], bar.mesh->vertices[2] * 2.0f, 1e-5f, c.what);
    // Scaled by 2, vertex 0 is at (0.2, 0, 0), and Upper's quarter turn about Z takes it to (0,
    // 0.2, 0).
    expect_near(out.vertices[0], {0, 0.2f, 0}, 1e-5f,
                std::string(c.what) + ": the upper bone still skins");
    expect_near(out.vertices[3], bar.mesh->vertices[3] * 2.0f, 1e-5f, "no weight at all");
  }

  Bar flat(w);
  // Flattened only after construction, so the bind poses come from a normal scale. A zero scale
  // has no inverse, which could otherwise put infinities or NaNs into the bake.
  flat.skin->set_local_scale({1, 0, 1});
  Mesh out;
  flat.smr->bake_mesh(out);
  for (const vec3& v : out.vertices)
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  expect_near(out.vertices[2], {0.1f, 2, 0}, 1e-5f, "a renderer scaled to nothing bakes unscaled");

  flat.smr->shared_mesh = nullptr;
  // The output still holds the previous bake, so this also checks that old data is cleared rather
  // than left behind.
  flat.smr->bake_mesh(out);
  EXPECT_TRUE(out.vertices.empty() && out.submeshes.empty()) << "no mesh, nothing baked";
}

TEST(SkinnedBake, BakingAgainIntoTheSameMeshReusesItsBuffers) {
  World w;
  Bar bar(w);
  Mesh out;
  bar.smr->bake_mesh(out);
  const vec3* vertices = out.vertices.data();
  const vec3* normals = out.normals.data();
  // The pose changes between the bakes so that the last check can tell a rewritten buffer from one
  // merely left alone.
  bar.lower->set_local_rotation(from_euler(0, 0, 45));
  bar.smr->bake_mesh(out);
  EXPECT_EQ(out.vertices.data(), vertices);
  EXPECT_EQ(out.normals.data(), normals);
  EXPECT_NE(out.vertices[2], bar.mesh->vertices[2]);
}

TEST(SkinnedMeshRendererData, CopiesSkinTheirOwnBonesAndFindTheMeshByName) {
  TypeRegistry types;
  register_mesh_types(types);
  EXPECT_TRUE(types.contains("SkinnedMeshRenderer"));
  for (const DataError& e : find_component_type_errors(types)) ADD_FAILURE() << to_string(e);

  auto named = std::make_shared<Mesh>("bars/one");
  // The mesh must be registered before instantiate, since the copy looks its name up while being
  // created.
  meshes().add(named);
  World w;
  Bar bar(w);
  // With the pointer cleared, the copy can only get its mesh through the name.
  bar.smr->shared_mesh = nullptr;
  bar.smr->mesh_name = "bars/one";
  bar.smr->material_names = {"nothing"};
  bar.skin->add<MeshRenderer>();
  Object* copy = instantiate(bar.rig);
  auto* csmr = copy->find_child("Skin")->get<SkinnedMeshRenderer>();
  ASSERT_NE(csmr, nullptr);
  EXPECT_EQ(csmr->shared_mesh, named) << "resolved by name at creation";
  ASSERT_EQ(csmr->bones.size(), 2u);
  // If the copy kept the source's bones, posing the original would deform the copy.
  EXPECT_EQ(csmr->bones[1].get(), copy->find_child("Upper/Lower"))
      << "bones inside the copy are the copy's";
  EXPECT_EQ(csmr->root_bone.get(), copy->find_child("Upper"));
  EXPECT_EQ(csmr->material_names, std::vector<std::string>{"nothing"});
  EXPECT_EQ(csmr->material_count(), 1u);
  EXPECT_EQ(copy->find_child("Skin")->get_all<Renderer>().size(), 2u) << "both kinds are renderers";
  // The registry is reached through a global function and outlives this test's World, so it is
  // emptied for the tests that follow.
  meshes().clear();
}

}  // namespace
}  // namespace eng::test
