// Simple shapes for the level's surroundings, made in code because no artist draws them: a flat
// plane (floor, water, fog layers) or a dome seen from inside (the sky). At creation it gives the
// MeshFilter on its object the shape, unless that filter already has a mesh.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Mesh;
}

enum class EnvironmentShape { Plane, Dome };

template <>
struct eng::EnumNames<EnvironmentShape> {
  static const EnumNameList& get() {
    static const EnumNameList names{{"Plane", 0}, {"Dome", 1}};
    return names;
  }
};

class EnvironmentMesh : public eng::Component {
  ENG_COMPONENT(EnvironmentMesh)
 public:
  EnvironmentShape shape = EnvironmentShape::Plane;
  // Plane: x by z, centred on the object, facing up; uv 0..1 over it.
  eng::vec2 size{100.0f, 100.0f};
  // Quads per side of the plane; rings and segments of the dome.
  int segments = 1;
  float radius = 500.0f;

  static std::shared_ptr<eng::Mesh> MakePlane(eng::vec2 size, int segments);
  // Front faces look inwards, towards the centre.
  static std::shared_ptr<eng::Mesh> MakeDome(float radius, int segments);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override;
};
