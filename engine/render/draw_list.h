// What a frame draws, worked out on the CPU before any GL call: one pass per enabled camera in
// depth order with its viewport and matrices, and the mesh draws its culling mask and frustum let
// through, opaque ones first and transparent ones back to front. The renderer turns the lists into
// GL calls; tests and the render bench build them without a GL context.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/camera.h"

namespace eng {

class World;
class Camera;
class Mesh;
class Material;
class SkinnedMeshRenderer;
class LineRenderer;
class ParticleSystem;
class SpriteRenderer;
class DecalProjector;
class Object;

struct FrameTarget {
  int width = 0;
  int height = 0;
};

// The looks materials ask for by shader name. "runner", "runner_masked", "track", "obstacle",
// "floor" and any unknown name are toon-lit; "unlit"; names starting with "sky" (the day, moon
// and lava skies); "water"; "fog_plane".
enum class ShaderKind { Toon, Unlit, Sky, Water, FogPlane };
ShaderKind shader_kind(std::string_view shader_name);

// Drawn after the opaque geometry, blended, without writing depth: fog planes, and unlit or
// toon materials whose main colour has alpha below 1.
bool is_transparent(const Material& m);

struct MeshDraw {
  std::shared_ptr<Mesh> mesh;
  size_t submesh = 0;
  Material* material = nullptr;
  ShaderKind kind = ShaderKind::Toon;
  mat4 model{1.0f};
  // Set for skinned meshes: the bones come from it at draw time.
  const SkinnedMeshRenderer* skinned = nullptr;
  // Distance from the camera to the bounds' centre, for sorting.
  float distance = 0.0f;
};

struct CameraPass {
  Camera* camera = nullptr;
  // Pixels, lower-left origin, clamped to the target.
  int x = 0, y = 0, width = 0, height = 0;
  mat4 view{1.0f}, projection{1.0f};
  vec3 position{0.0f};
  vec3 forward{0.0f, 0.0f, 1.0f};
  // Skies first, then the opaque draws grouped by material, then the transparent draws far to near.
  std::vector<MeshDraw> sky, opaque, transparent;
  std::vector<LineRenderer*> lines;
  std::vector<ParticleSystem*> particles;
  std::vector<SpriteRenderer*> sprites;
  std::vector<DecalProjector*> decals;
};

struct FrameDrawList {
  std::vector<CameraPass> passes;
  void clear() { passes.clear(); }
};

// camera_view_matrix and camera_projection: engine/render/camera.h.

// Fills out (reusing its buffers) with one pass per enabled camera on an active object, sorted by
// depth (creation order between equal depths).
void build_draw_lists(World& world, FrameTarget target, FrameDrawList& out);

}  // namespace eng

namespace eng {

// Where a decal lands: the distance along the projector's forward from its object to the nearest
// world bounds (of the pass's opaque mesh draws) that its centre ray enters within size.z; false
// when nothing is there.
bool decal_surface(const DecalProjector& decal, const CameraPass& pass, float* distance);

}  // namespace eng
