// Small scenes the render tests share: meshes built in code, a camera looking at the origin, a
// directional light, and materials made without content files.
#pragma once

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"

namespace render_test {

using namespace eng;

// An axis-aligned cube of edge `size` centred at the origin, four vertices a face so faces keep
// hard edges, wound front-outwards.
inline std::shared_ptr<Mesh> cube_mesh(float size = 1.0f) {
  auto m = std::make_shared<Mesh>("cube");
  const float h = size * 0.5f;
  const vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<uint32_t> tris;
  for (const vec3& n : normals) {
    // Two axes across the face with cross(u, v) = -n, so (0, u, v) runs front-facing.
    const vec3 a = std::abs(n.y) > 0.5f ? vec3(1, 0, 0) : vec3(0, 1, 0);
    const vec3 u = glm::cross(n, a);
    const vec3 v = glm::cross(u, n) * -1.0f;
    const auto base = static_cast<uint32_t>(m->vertices.size());
    const vec3 c = n * h;
    for (const vec2& k : {vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, 1)}) {
      m->vertices.push_back(c + (u * k.x + v * k.y) * h);
      m->normals.push_back(n);
      m->uv.push_back(k * 0.5f + 0.5f);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) tris.push_back(base + i);
  }
  // Make sure the winding matches the outward normal (front = cross(b - a, c - a)).
  for (size_t t = 0; t < tris.size(); t += 3) {
    const vec3 &a = m->vertices[tris[t]], &b = m->vertices[tris[t + 1]],
               &c = m->vertices[tris[t + 2]];
    if (glm::dot(glm::cross(b - a, c - a), m->normals[tris[t]]) < 0.0f)
      std::swap(tris[t + 1], tris[t + 2]);
  }
  m->set_triangles(std::move(tris));
  m->recalculate_bounds();
  return m;
}

// A flat quad in the XZ plane facing up, `size` on a side.
inline std::shared_ptr<Mesh> ground_mesh(float size) {
  auto m = std::make_shared<Mesh>("ground");
  const float h = size * 0.5f;
  m->vertices = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
  m->normals.assign(4, vec3(0, 1, 0));
  m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m->set_triangles({0, 2, 1, 0, 3, 2});
  m->recalculate_bounds();
  return m;
}

inline std::shared_ptr<Material> material(const std::string& shader, const Color& main) {
  auto m = std::make_shared<Material>(shader + " test", shader);
  m->set_color(shader == "unlit" || shader == "fog_plane" ? "_Color" : "_ColorMain", main);
  return m;
}

inline Object* add_mesh(World& w, const std::string& name, std::shared_ptr<Mesh> mesh,
                        std::shared_ptr<Material> mat, const vec3& position = vec3(0.0f)) {
  Object* o = w.create_object(name);
  o->set_position(position);
  o->add<MeshFilter>()->mesh = std::move(mesh);
  o->add<MeshRenderer>()->set_shared_material(0, std::move(mat));
  return o;
}

// A camera at `position` looking at `target`.
inline Camera* add_camera(World& w, const vec3& position, const vec3& target,
                          const Color& background, int depth = 0) {
  Object* o = w.create_object("Camera " + std::to_string(depth));
  o->set_position(position);
  o->look_at(target);
  Camera* c = o->add<Camera>();
  c->background = background;
  c->depth = depth;
  c->field_of_view = 50.0f;
  c->near_clip = 0.1f;
  c->far_clip = 200.0f;
  return c;
}

inline Light* add_light(World& w, const vec3& direction) {
  Object* o = w.create_object("Light");
  o->set_forward(direction);
  return o->add<Light>();
}

}  // namespace render_test
