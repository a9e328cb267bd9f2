// The part of a runner a blade can cut: its body renderer's object (`mesh`)
// and the runner it belongs to. A Cutter snapshots the mesh object, and once
// the halves are built it tells the target through Cutted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/fields.h"

namespace eng {
class Object;
}
class PersScript;

// The red flash over the player's screen after a cut: a shared amount in
// [0, 0.5] the screen effect reads and fades.
struct BloodScreenEffect {
  static inline float amount = 0.0f;
};

class CutterTarget : public eng::Component {
  ENG_COMPONENT(CutterTarget)
 public:
  std::function<void(CutterTarget*, const std::vector<eng::Object*>&)> OnCutted;
  eng::Ref<PersScript> persScript;
  // The object that carries the runner's body renderer.
  eng::Ref<eng::Object> mesh;

  // A skinned body is baked in its current pose, in its scaled local space.
  bool NeedsConvertLocal() const;
  eng::Object* GameObject() const { return object(); }
  // The mesh object, or the target's own object when none is set.
  eng::Object* MeshTransform() const;
  const std::string& Name() const;

  void Cutted(const std::vector<eng::Object*>& cuttedObjects);

  void fields(eng::FieldVisitor& v) override {
    v.field("persScript", persScript);
    v.field("mesh", mesh);
  }
};
