// One cut job and what it carries between the blade, the slicer and back: the
// snapshot of the target's mesh (plain arrays, so the split may run on a
// cutting thread), the plane, the result halves and the caller's callback.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "game/cutting/CutterMesh.h"
#include "game/cutting/CutterPlane.h"

namespace eng {
class Object;
class Mesh;
}  // namespace eng
class CutterTarget;
class CutterTrigger;
class PersScript;

// How the thrown half leaves the blade.
enum class CuttedImpulseDirection : int32_t { DoNotThrow = 0, LocalForward = 1, LocalUpward = 2 };

template <>
struct eng::EnumNames<CuttedImpulseDirection> {
  static const EnumNameList& get() {
    static const EnumNameList names{{"DoNotThrow", 0}, {"LocalForward", 1}, {"LocalUpward", 2}};
    return names;
  }
};

// (success, the created objects, the plane, the caller's user data).
using CutterCallback = std::function<void(bool, const std::vector<eng::Object*>&,
                                          const CutterPlane&, const std::any&)>;

// The target as it was when the cut was asked for.
class CutterObject {
 public:
  CutterObject() = default;
  // Snapshots the target's mesh object now (main thread).
  CutterObject(CutterTarget* target, bool needAnimation);

  // A plain mesh: an own copy of it and no bind poses. A skinned renderer:
  // its current pose baked into a new mesh with the rest mesh's bone
  // weights, and one bind pose per bone that maps the bake back onto it.
  static void GetMeshInfo(eng::Object* meshObject, std::shared_ptr<eng::Mesh>& mesh,
                          std::vector<eng::mat4>& bindposes);

  ::CutterMesh CutterMesh;
  std::shared_ptr<eng::Mesh> _mesh;
  std::vector<eng::mat4> _bindposes;
  std::string _name;
  bool NeedsScaleAdjust = false;
  eng::Ref<::CutterTarget> _target;
};

class CutterInfo {
 public:
  eng::Ref<::CutterTarget> CutterTarget;
  ::CutterPlane CutterPlane;
  std::shared_ptr<::CutterObject> CutterObject;
  ::CutterCallback CutterCallback;
  // Left then right; empty when the split found nothing to cut.
  std::optional<std::array<CutterMesh, 2>> CutterMeshes;
  eng::Ref<PersScript> persScript;
  eng::Ref<CutterTrigger> cutterTrigger;
  std::any UserData;

  // Written by the slicing thread, read on the main thread after the hand-back.
  bool slicedOnPool = false;
  int64_t sliceMicros = 0;
};
