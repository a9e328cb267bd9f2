// The cost of injuries in physics: three runner ragdolls (eleven bodies and ten joints each)
// thrown onto the ground and simulated, and thrown cut pieces (a convex hull made from a cut
// half's few thousand vertices): one physics step each, and building one piece's hull.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace eng;

// Both the world's fixed delta time and the time passed to frame(), so each timed iteration
// advances the world by exactly one fixed step's worth of time. Give the two different values and
// an iteration no longer stands for one step.
constexpr float kStep = 0.02f;

// Makes bare bones only, with no meshes or bodies. Every offset is measured from the feet, not
// from the parent bone: with feet at y 0.3 the hips land at 1.25, whatever they hang from.
Object* skeleton(World& w, const vec3& feet) {
  Object* rig = w.create_object("metarig.067");
  rig->set_position(feet);
  auto bone = [&](const std::string& name, Object* parent, vec3 at) {
    Object* o = w.create_object(name, parent);
    o->set_position(feet + at);
    return o;
  };
  Object* hips = bone("spine", rig, {0, 0.95f, 0});
  Object* s1 = bone("spine.001", hips, {0, 1.08f, 0});
  Object* s2 = bone("spine.002", s1, {0, 1.22f, 0});
  Object* chest = bone("spine.004", s2, {0, 1.38f, 0});
  bone("Indication_Pivot", bone("spine.006", chest, {0, 1.56f, 0}), {0, 1.97f, 0});
  // Side -1 gives the "L" bones and negative x, so upper_arm.L sits at x -0.235 and upper_arm.R at
  // 0.235.
  for (int side : {-1, 1}) {
    const std::string s = side < 0 ? "L" : "R";
    const float x = static_cast<float>(side);
    // The calls nest because each bone needs its parent first: the inner call makes the upper arm
    // and its result becomes the forearm's parent.
    Object* fore = bone("forearm." + s, bone("upper_arm." + s, chest, {x * 0.235f, 1.46f, 0}),
                        {x * 0.26f, 1.19f, 0});
    bone("hand." + s + ".005", bone("hand." + s, fore, {x * 0.27f, 0.95f, 0}),
         {x * 0.275f, 0.82f, 0});
    bone("foot." + s,
         bone("shin." + s, bone("thigh." + s, hips, {x * 0.1f, 0.88f, 0}), {x * 0.1f, 0.48f, 0}),
         {x * 0.1f, 0.09f, 0});
  }
  return rig;
}

// A dome of radius 0.3 with no vertices shared between triangles: 16 rings by 32 segments by 6
// corners gives 3,072 vertices, the load the hull builder has to reduce.
std::shared_ptr<Mesh> cut_half() {
  auto m = std::make_shared<Mesh>("Split Mesh");
  const int rings = 16, segments = 32;
  // Ring 0 is the open rim at y 0 and ring 16 the top at y 0.3; segment 32 comes round to segment
  // 0 again.
  auto at = [](int ring, int seg) {
    const float th = (pi * 0.5f) * static_cast<float>(ring) / static_cast<float>(rings);
    const float ph = 2.0f * pi * static_cast<float>(seg) / static_cast<float>(segments);
    return vec3(std::cos(ph) * std::cos(th), std::sin(th), std::sin(ph) * std::cos(th)) * 0.3f;
  };
  std::vector<uint32_t> tris;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s)
      for (const vec3& v :
           {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1)}) {
        // The index is taken before the vertex is added, so it is that vertex's own position in
        // the list.
        tris.push_back(static_cast<uint32_t>(m->vertices.size()));
        m->vertices.push_back(v);
      }
  m->set_triangles(tris);
  return m;
}

// The box is 1 thick and centred at y -0.5, which puts its top face at y 0.
void ground(World& w) {
  Object* g = w.create_object("Ground");
  g->set_position({0, -0.5f, 0});
  g->add<BoxCollider>()->size = {60, 1, 60};
}

// Three ragdolls tumbling (measured while they still move, the expensive part).
void BM_ThreeRagdollsStep(benchmark::State& state) {
  World w;
  w.time().set_fixed_delta_time(kStep);
  ground(w);
  std::vector<Ragdoll*> dolls;
  for (int i = 0; i < 3; ++i) {
    Object* rig = skeleton(w, {static_cast<float>(i) * 2.0f, 0.3f, 0});
    auto* rd = rig->add<Ragdoll>();
    rd->build(humanoid_ragdoll(*rig));
    dolls.push_back(rd);
  }
  int frame = 0;
  for (auto _ : state) {
    // True on frame 0 as well, so the first iteration already throws. After that the dolls are
    // thrown again every 60 frames, 1.2 simulated seconds, inside the timed loop.
    if (frame % 60 == 0)
      for (Ragdoll* rd : dolls) {
        rd->snap_to_pose();
        rd->set_ragdoll();
        rd->set_velocity({0, 3, 4});
      }
    ++frame;
    w.frame(kStep);
  }
}
BENCHMARK(BM_ThreeRagdollsStep);

// Ten thrown pieces bouncing about.
void BM_TenConvexPiecesStep(benchmark::State& state) {
  World w;
  w.time().set_fixed_delta_time(kStep);
  ground(w);
  const auto mesh = cut_half();
  std::vector<Rigidbody*> pieces;
  for (int i = 0; i < 10; ++i) {
    Object* o = w.create_object("[Cutterd]Body" + std::to_string(i));
    auto* hull = o->add<MeshCollider>();
    // All ten colliders point at the same mesh object.
    hull->mesh = mesh;
    hull->convex = true;
    pieces.push_back(o->add<Rigidbody>());
  }
  int frame = 0;
  for (auto _ : state) {
    if (frame % 60 == 0)
      for (size_t i = 0; i < pieces.size(); ++i) {
        // The pieces are at most 0.6 wide and start 0.8 apart, so they do not overlap when thrown.
        pieces[i]->object()->set_position({static_cast<float>(i) * 0.8f, 1.0f, 0});
        pieces[i]->set_velocity({0, 2, 1});
        pieces[i]->set_angular_velocity({40, 0, 0});
      }
    ++frame;
    w.frame(kStep);
  }
}
BENCHMARK(BM_TenConvexPiecesStep);

// Making one piece's hull: the collider enters the world and its shape is built.
void BM_ConvexPieceHullBuild(benchmark::State& state) {
  World w;
  const auto mesh = cut_half();
  PhysicsWorld& phys = physics(w);
  for (auto _ : state) {
    Object* o = w.create_object("Piece");
    auto* hull = o->add<MeshCollider>();
    hull->mesh = mesh;
    hull->convex = true;
    RaycastHit hit;
    // The ray runs from y 2 down to y -3 through the origin, where the dome's top is at 0.3. The
    // query is what makes the physics world take in the new collider within the timed loop.
    benchmark::DoNotOptimize(phys.ray_cast({0, 2, 0}, {0, -1, 0}, 5, hit));
    // Removed at once so that each iteration meets a single piece; its removal is part of the
    // measured time.
    w.destroy_now(o);
  }
}
BENCHMARK(BM_ConvexPieceHullBuild);

}  // namespace
