// The cost of physics in a race-sized scene: three runners (kinematic bodies with a dozen child
// colliders each, arms swinging) moving along a road past 40 static blade triggers. Measures one
// physics step with its contacts, and one ground ray cast (which brings every pose up to date).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace eng;

struct RaceScene {
  World world;
  std::vector<Object*> runners;
  std::vector<Object*> arms;
  float t = 0.0f;

  RaceScene() {
    // The road: one long flat mesh on the ground layer.
    Object* road = world.create_object("Road");
    road->set_layer(9);
    auto mesh = std::make_shared<Mesh>("Road");
    for (int i = 0; i <= 100; ++i) {
      const float z = static_cast<float>(i) * 4.0f;
      mesh->vertices.push_back({-3.5f, 0.0f, z});
      mesh->vertices.push_back({3.5f, 0.0f, z});
    }
    std::vector<uint32_t> tris;
    for (uint32_t i = 0; i < 100; ++i) {
      const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
      tris.insert(tris.end(), {a, c, b, b, c, d});
    }
    mesh->set_triangles(std::move(tris));
    road->add<MeshCollider>()->mesh = mesh;

    for (int i = 0; i < 40; ++i) {
      Object* blade = world.create_object("Blade " + std::to_string(i));
      blade->set_layer(8);
      blade->set_position(
          {static_cast<float>(i % 3 - 1) * 1.5f, 1.0f, 10.0f + static_cast<float>(i) * 9.0f});
      auto* box = blade->add<BoxCollider>();
      box->is_trigger = true;
      box->size = {1.2f, 0.2f, 0.6f};
    }

    for (int r = 0; r < 3; ++r) {
      Object* root = world.create_object("Runner " + std::to_string(r));
      root->set_position({static_cast<float>(r - 1) * 1.5f, 0.0f, 0.0f});
      root->add<Rigidbody>()->is_kinematic = true;
      root->add<SphereCollider>()->center = {0, 0.5f, 0};
      auto* body = root->add<CapsuleCollider>();
      body->center = {0, 1.0f, 0};
      body->is_trigger = true;
      for (int k = 0; k < 10; ++k) {
        Object* part = world.create_object("Part " + std::to_string(k), root);
        part->set_local_position(
            {k % 2 ? 0.3f : -0.3f, 0.4f + 0.15f * static_cast<float>(k), 0.0f});
        auto* s = part->add<SphereCollider>();
        s->radius = 0.12f;
        s->is_trigger = k % 3 == 0;
        arms.push_back(part);
      }
      runners.push_back(root);
    }
    // Run past a few blades so the contact state is warm.
    for (int i = 0; i < 50; ++i) advance();
  }

  void advance() {
    t += 0.02f;
    for (Object* r : runners) r->translate({0.0f, 0.0f, 0.1f}, Space::World);
    for (size_t i = 0; i < arms.size(); ++i)
      arms[i]->set_local_rotation(
          from_euler(std::sin(t * 6.0f + static_cast<float>(i)) * 40.0f, 0.0f, 0.0f));
    physics(world).step(0.02f);
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  RaceScene scene;
  for (auto _ : state) scene.advance();
}
BENCHMARK(BM_PhysicsStep);

void BM_GroundRayCast(benchmark::State& state) {
  RaceScene scene;
  PhysicsWorld& p = physics(scene.world);
  const vec3 from = scene.runners[0]->position() + vec3(0, 1, 0);
  for (auto _ : state) {
    RaycastHit hit;
    benchmark::DoNotOptimize(p.ray_cast(from, {0, -1, 0}, 2.0f, hit, 1u << 9));
  }
}
BENCHMARK(BM_GroundRayCast);

}  // namespace
