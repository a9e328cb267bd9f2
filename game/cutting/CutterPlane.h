// The plane a blade cuts along, in the target mesh's local space (and, for
// the record, in world space as it was asked for). Immutable once built.
#pragma once

#include "engine/math/math.h"

class CutterPlane {
 public:
  CutterPlane() = default;
  // The local normal is normalised here; the world normal is kept as given.
  CutterPlane(const eng::vec3& position, const eng::vec3& normal, const eng::vec3& worldPosition,
              const eng::vec3& worldNormal);

  const eng::vec3& Position() const { return _position; }
  const eng::vec3& WorldPosition() const { return _worldPosition; }
  const eng::vec3& Normal() const { return _normal; }
  const eng::vec3& WorldNormal() const { return _worldNormal; }

  // True on the positive ("left") side. The plane's own point counts as
  // positive; any other point exactly on the plane counts as negative.
  bool GetSide(const eng::vec3& point) const;
  // Signed distance of a point from the plane along the normal.
  float SignedDistance(const eng::vec3& point) const;
  // Distance from the ray's origin to where its line meets the plane.
  // Always returns false (the result is not used); distance is unsigned.
  bool Raycast(const eng::vec3& origin, const eng::vec3& direction, float& distance) const;

 private:
  eng::vec3 _position{0.0f};
  eng::vec3 _worldPosition{0.0f};
  eng::vec3 _normal{0.0f, 1.0f, 0.0f};
  eng::vec3 _worldNormal{0.0f, 1.0f, 0.0f};
};
