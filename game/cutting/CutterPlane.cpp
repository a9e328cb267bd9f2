#include "game/cutting/CutterPlane.h"

#include <cmath>

CutterPlane::CutterPlane(const eng::vec3& position, const eng::vec3& normal,
                         const eng::vec3& worldPosition, const eng::vec3& worldNormal)
    : _position(position),
      _worldPosition(worldPosition),
      _normal(normal),
      _worldNormal(worldNormal) {
  const float len = glm::length(normal);
  if (len > 0.0f && std::isfinite(len)) _normal = normal / len;
}

// The sign of the distance decides, not a normalised direction: the same number the slicer uses for
// its cut points, so a corner is never on one side here and on the other there.
bool CutterPlane::GetSide(const eng::vec3& point) const {
  if (point == _position) return true;
  return SignedDistance(point) > 0.0f;
}

float CutterPlane::SignedDistance(const eng::vec3& point) const {
  return glm::dot(point - _position, _normal);
}

bool CutterPlane::Raycast(const eng::vec3& origin, const eng::vec3& direction,
                          float& distance) const {
  const float along = glm::dot(_normal, direction);
  const float s = (glm::dot(_normal, _position) - glm::dot(_normal, origin)) / along;
  distance = glm::length(s * direction);
  return false;
}
