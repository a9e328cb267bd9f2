// A world with one segment object ("Segment": Spline, "NodesParent" with node children), built
// from a list of points, plus checks shared by the spline tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_node.h"

namespace eng::test {

inline constexpr float kFrame = 1.0f / 60.0f;

inline bool finite(const vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline void expect_near(const vec3& actual, const vec3& expected, float tol,
                        const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// Same rotation: compares where the three axes go.
inline void expect_rotation(const quat& actual, const quat& expected, float tol,
                            const std::string& what = "") {
  expect_near(actual * world_forward, expected * world_forward, tol, what + " forward");
  expect_near(actual * world_up, expected * world_up, tol, what + " up");
}

class SplineWorld : public ::testing::Test {
 protected:
  World w;
  Object* segment = nullptr;
  Object* nodes = nullptr;
  Spline* spline = nullptr;

  // A segment whose nodes sit at points (in the nodes parent's space), built at once.
  Spline* make(const std::vector<vec3>& points, bool normalize_vertical = false) {
    segment = w.create_object("Segment");
    spline = segment->add<Spline>();
    spline->normalize_vertical = normalize_vertical;
    nodes = w.create_object("NodesParent", segment);
    for (size_t i = 0; i < points.size(); ++i) add_node(points[i]);
    spline->rebuild();
    return spline;
  }
  SplineNode* add_node(const vec3& local_position) {
    Object* o = w.create_object("Node " + std::to_string(nodes->child_count()), nodes);
    o->set_local_position(local_position);
    return o->add<SplineNode>();
  }
  SplineNode* node(size_t i) const { return nodes->child(i)->get<SplineNode>(); }

  // Four nodes on a radius-20 arc around (20, 0, 0): from the origin heading +Z to (20, 0, 20)
  // heading +X, a right-hand quarter turn of length 10 pi.
  Spline* quarter_circle() {
    std::vector<vec3> pts;
    for (int i = 0; i <= 3; ++i) {
      const float a = static_cast<float>(i) * 30.0f * deg_to_rad;
      pts.push_back({20.0f - 20.0f * std::cos(a), 0.0f, 20.0f * std::sin(a)});
    }
    return make(pts);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
};

}  // namespace eng::test
