// The visible geometry of a track segment: each channel's cross-section profile swept along the
// spline's samples into the mesh of this object's MeshFilter (added when missing). The track
// rebuilds it once its segments are chained; the ground collider will be made from the same mesh.
//
// Geometry, per channel: one ring of vertices per spline sample, one vertex per profile point,
// in this object's local space. A profile point (x, y) sits at sample.position + right * x +
// up * y. Normals come from the profile's own 2-D normals (the left side of its direction of
// travel: a profile running left to right faces up), averaged at inner points; repeat a point to
// get a hard edge there. u runs 0..1 along the profile, v = distance along the spline * uv_scale
// / the profile's length (square texels), then (u, v) turns by uv_rotation degrees,
// counter-clockwise, about (0.5, 0.5): at 90 degrees u' = 1 - v and v' = u. Each channel is one
// sub-mesh (in channel order) drawn with the renderer's material_slot. Triangles face the
// normals' side: for a triangle (a, b, c), cross(b - a, c - a) points the way the normals do.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/mesh/mesh.h"
#include "engine/spline/spline.h"

namespace eng {

struct SplineMeshChannel {
  // Cross-section points, x right and y up, in order; a flat road is [(-3, 0), (3, 0)].
  std::vector<vec2> profile;
  float uv_scale = 1.0f;
  // Degrees.
  float uv_rotation = 0.0f;
  int material_slot = 0;

  void fields(FieldVisitor& v);
};

class SplineMesh : public Component {
  ENG_COMPONENT(SplineMesh)
 public:
  // Null means the Spline on this object.
  Ref<Spline> spline;
  std::vector<SplineMeshChannel> channels;

  // The UV rotation of a channel's mesh (takes effect on the next rebuild).
  void set_uv_rotation(size_t channel, float degrees);
  // Regenerates the mesh now from the spline's current samples (building a spline that never was).
  void rebuild();
  // The generated mesh (also the MeshFilter's); null before the first rebuild.
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  // The spline the mesh follows: spline, or this object's own.
  Spline* source() const;

  void fields(FieldVisitor& v) override;

 protected:
  // A mesh from a template or scene file is there at once; one made in code waits for its
  // channels and an explicit rebuild().
  void on_create() override {
    if (!channels.empty()) rebuild();
  }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace eng
