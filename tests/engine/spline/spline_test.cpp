// The curve, its sample table and everything read from it: length, evaluation by percent and by
// distance, projection, rewritable up vectors, the vertical-normalising option.
#include <gtest/gtest.h>

#include "spline_fixture.h"

namespace eng::test {
namespace {

constexpr float kHalfPi = 1.5707963f;

using SplineShape = SplineWorld;

TEST_F(SplineShape, StraightNodesGiveTheirExactLengthAndALevelFrame) {
  make({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}});
  EXPECT_EQ(spline->node_count(), 3u);
  EXPECT_NEAR(spline->length(), 100.0f, 1e-3f);
  const SplineSample mid = spline->evaluate(0.5);
  expect_near(mid.position, {0, 0, 50}, 1e-4f);
  expect_near(mid.forward, world_forward, 1e-5f);
  expect_near(mid.up, world_up, 1e-5f);
  expect_near(mid.right(), world_right, 1e-5f);
  expect_rotation(mid.rotation(), quat(1, 0, 0, 0), 1e-5f);
  EXPECT_DOUBLE_EQ(mid.percent, 0.5);
}

TEST_F(SplineShape, AutomaticTangentsFollowAQuarterCircle) {
  quarter_circle();
  EXPECT_NEAR(spline->length(), 10.0f * pi, 0.01f * 10.0f * pi);
  // The curve stays on the arc between the nodes, and leaves and ends along the arc's tangents.
  for (double p : {0.1, 0.25, 0.5, 0.75, 0.9})
    EXPECT_NEAR(distance(spline->evaluate(p).position, vec3(20, 0, 0)), 20.0f, 0.1f) << p;
  expect_near(spline->evaluate(0.0).forward, world_forward, 0.02f);
  expect_near(spline->evaluate(1.0).forward, world_right, 0.02f);
  expect_near(spline->evaluate(0.5).right(), glm::normalize(vec3(1, 0, -1)), 0.02f);
}

TEST_F(SplineShape, AuthoredTangentsAreInTheNodesLocalSpace) {
  // The standard cubic approximation of a quarter circle: derivatives of 4 r tan(22.5 deg).
  const float m = 4.0f * 20.0f * std::tan(kHalfPi / 4.0f);
  make({{0, 0, 0}, {20, 0, 20}});
  node(0)->out_tangent = {0, 0, m};
  // The end node faces +X, so its local +Z tangent points along world +X.
  nodes->child(1)->set_local_rotation(from_euler(0, 90, 0));
  node(1)->in_tangent = {0, 0, m};
  spline->rebuild();
  EXPECT_NEAR(spline->length(), 10.0f * pi, 0.01f * 10.0f * pi);
  EXPECT_NEAR(distance(spline->evaluate(0.5).position, vec3(20, 0, 0)), 20.0f, 0.05f);
  expect_near(spline->evaluate(1.0).forward, world_right, 1e-3f);
}

TEST_F(SplineShape, PercentIsProportionalToDistance) {
  make({{0, 0, 0}, {5, 2, 30}, {-10, 6, 55}, {0, -3, 90}, {30, -3, 110}});
  const float length = spline->length();
  // Equal steps of percent are equal steps along the curve.
  const int steps = 400;
  vec3 prev = spline->evaluate(0.0).position;
  for (int i = 1; i <= steps; ++i) {
    const vec3 p = spline->evaluate(static_cast<double>(i) / steps).position;
    EXPECT_NEAR(distance(prev, p), length / steps, 2e-3f * length / steps) << i;
    prev = p;
  }
  for (double p : {0.0, 0.13, 0.5, 0.77, 1.0}) {
    const float d = spline->distance_at_percent(p);
    EXPECT_NEAR(d, p * length, 1e-3f);
    EXPECT_NEAR(spline->percent_at_distance(d), p, 1e-6);
    const SplineSample a = spline->evaluate(p);
    const SplineSample b = spline->evaluate_distance(d);
    expect_near(a.position, b.position, 1e-3f, "at " + std::to_string(p));
    expect_near(a.forward, b.forward, 1e-4f, "at " + std::to_string(p));
    EXPECT_NEAR(b.percent, p, 1e-6);
  }
  EXPECT_NEAR(spline->length(0.25, 0.75), 0.5f * length, 1e-3f);
  EXPECT_NEAR(spline->length(0.75, 0.25), 0.5f * length, 1e-3f);
  // Out of range clamps to the ends.
  expect_near(spline->evaluate_distance(-5.0f).position, {0, 0, 0}, 1e-5f);
  expect_near(spline->evaluate_distance(length + 5.0f).position, {30, -3, 110}, 1e-4f);
  EXPECT_DOUBLE_EQ(spline->percent_at_distance(length + 5.0f), 1.0);
}

TEST_F(SplineShape, ProjectionBesideTheTrackGivesTheAlongTrackDistance) {
  quarter_circle();
  const float length = spline->length();
  for (double p : {0.05, 0.3, 0.62, 0.95}) {
    const SplineSample s = spline->evaluate(p);
    for (const vec3& beside : {s.right() * 2.5f, s.right() * -1.5f + s.up * 0.7f}) {
      const double q = spline->project(s.position + beside);
      EXPECT_NEAR(q * length, p * length, 0.01f) << p;
    }
  }
  EXPECT_DOUBLE_EQ(spline->project({0, 0, -10}), 0.0);
  EXPECT_DOUBLE_EQ(spline->project({40, 0, 20}), 1.0);
}

TEST_F(SplineShape, RewrittenUpVectorsAreWhatEvaluateReturnsUntilTheNextRebuild) {
  make({{0, 0, 0}, {0, 0, 100}});
  std::vector<SplineSample>& samples = spline->samples();
  ASSERT_GE(samples.size(), 3u);
  for (SplineSample& s : samples) s.up = vec3(0.0f);
  const SplineSample zero = spline->evaluate(0.5);
  EXPECT_EQ(zero.up, vec3(0.0f));
  expect_rotation(zero.rotation(), quat(1, 0, 0, 0), 1e-5f, "a zero up reads as world up");
  for (SplineSample& s : samples) s.up = world_right;
  expect_near(spline->evaluate(0.5).up, world_right, 1e-6f);
  spline->rebuild();
  expect_near(spline->evaluate(0.5).up, world_up, 1e-6f);
}

TEST_F(SplineShape, NormalizeVerticalKeepsForwardsLevelOnAClimb) {
  const std::vector<vec3> climb{{0, 0, 0}, {0, 10, 50}, {5, 30, 100}};
  make(climb);
  EXPECT_GT(spline->evaluate(0.5).forward.y, 0.1f);

  make(climb, true);
  for (const SplineSample& s : spline->samples()) {
    EXPECT_FLOAT_EQ(s.forward.y, 0.0f);
    EXPECT_NEAR(magnitude(s.forward), 1.0f, 1e-5f);
    expect_near(s.up, world_up, 1e-5f);
  }
  EXPECT_NEAR(spline->evaluate(1.0).position.y, 30.0f, 1e-4f) << "positions still climb";
  EXPECT_GT(spline->length(), distance(climb.front(), climb.back()));
}

TEST_F(SplineShape, VerticalStretchesGiveFiniteSquareFrames) {
  struct Case {
    const char* name;
    std::vector<vec3> points;
    bool flat;
  };
  const Case cases[] = {
      {"straight up", {{0, 0, 0}, {0, 50, 0}}, false},
      {"straight down", {{0, 50, 0}, {0, 0, 0}}, false},
      {"level then up", {{0, 0, 0}, {0, 0, 10}, {0, 20, 10}, {0, 40, 10}}, false},
      {"straight up, normalised", {{0, 0, 0}, {0, 50, 0}}, true},
  };
  for (const Case& c : cases) {
    make(c.points, c.flat);
    for (const SplineSample& s : spline->samples()) {
      ASSERT_TRUE(finite(s.forward) && finite(s.up) && finite(s.position)) << c.name;
      EXPECT_NEAR(magnitude(s.forward), 1.0f, 1e-4f) << c.name;
      EXPECT_NEAR(magnitude(s.up), 1.0f, 1e-4f) << c.name;
      EXPECT_NEAR(dot(s.forward, s.up), 0.0f, 1e-4f) << c.name;
    }
    const SplineSample mid = spline->evaluate(0.5);
    EXPECT_TRUE(finite(mid.right()) && finite(mid.rotation() * world_forward)) << c.name;
  }
  // A quarter loop from level to straight up, then a climb: the up vector pitches back with the
  // curve and keeps that way up the vertical stretch.
  const float m = 4.0f * 20.0f * std::tan(kHalfPi / 4.0f);
  make({{0, 0, 0}, {0, 20, 20}, {0, 40, 20}});
  node(0)->out_tangent = {0, 0, m};
  node(1)->in_tangent = {0, m, 0};
  spline->rebuild();
  expect_near(spline->evaluate(0.0).up, world_up, 1e-5f);
  EXPECT_LT(spline->evaluate(0.99).up.z, -0.99f);
  EXPECT_LT(spline->evaluate(1.0).up.z, -0.99f);
}

TEST_F(SplineShape, UpTwistRollsTheFrameBetweenNodes) {
  make({{0, 0, 0}, {0, 0, 100}});
  node(1)->up_twist = 90.0f;
  spline->rebuild();
  expect_near(spline->evaluate(0.0).up, world_up, 1e-5f);
  // Positive roll leans up to the left, as a positive Euler z does.
  expect_near(spline->evaluate(1.0).up, -world_right, 1e-4f);
  expect_near(spline->evaluate(1.0).up, from_euler(0, 0, 90) * world_up, 1e-4f);
  expect_near(spline->evaluate(0.5).up, glm::normalize(vec3(-1, 1, 0)), 1e-3f);
}

TEST_F(SplineShape, NoNodeOrOneNodeEvaluatesToAPoint) {
  make({});
  segment->set_position({3, 4, 5});
  spline->rebuild();
  EXPECT_EQ(spline->node_count(), 0u);
  EXPECT_FLOAT_EQ(spline->length(), 0.0f);
  expect_near(spline->evaluate(0.7).position, {3, 4, 5}, 1e-6f);
  EXPECT_DOUBLE_EQ(spline->project({10, 0, 0}), 0.0);

  add_node({1, 2, 3});
  spline->rebuild();
  EXPECT_EQ(spline->node_count(), 1u);
  EXPECT_FLOAT_EQ(spline->length(), 0.0f);
  expect_near(spline->evaluate(0.0).position, {4, 6, 8}, 1e-5f);
  expect_near(spline->evaluate_distance(10.0f).position, {4, 6, 8}, 1e-5f);
}

TEST_F(SplineShape, NodesAreTheNodeChildrenOfTheNodesParentReadAtRebuild) {
  make({{0, 0, 0}, {0, 0, 10}});
  // A child without a SplineNode, and the end marker under the last node, are not nodes.
  w.create_object("Not a node", nodes)->set_local_position({50, 0, 50});
  w.create_object("End marker", nodes->child(1))->set_local_position({0, 0, 30});
  spline->rebuild();
  EXPECT_EQ(spline->node_count(), 2u);
  EXPECT_NEAR(spline->length(), 10.0f, 1e-4f);

  // Moving the nodes changes nothing until the next rebuild, which reads their world poses.
  nodes->set_position({0, 5, 0});
  nodes->set_rotation(from_euler(0, 90, 0));
  expect_near(spline->evaluate(1.0).position, {0, 0, 10}, 1e-5f);
  spline->rebuild();
  expect_near(spline->evaluate(1.0).position, {10, 5, 0}, 1e-4f);
  expect_near(spline->evaluate(0.5).forward, world_right, 1e-5f);

  // An explicit nodes parent replaces the default child.
  Object* other = w.create_object("Elsewhere");
  for (float z : {0.0f, 20.0f, 40.0f}) {
    Object* n = w.create_object("N", other);
    n->set_position({0, 0, z});
    n->add<SplineNode>();
  }
  spline->nodes_parent = other;
  spline->rebuild();
  EXPECT_EQ(spline->node_count(), 3u);
  EXPECT_NEAR(spline->length(), 40.0f, 1e-3f);
}

TEST_F(SplineShape, TightBendsGetDenserSamples) {
  make({{0, 0, 0}, {0, 0, 100}});
  const size_t straight = spline->samples().size();
  EXPECT_EQ(straight, static_cast<size_t>(spline->samples_per_segment) + 1);
  // A hairpin: half a turn within one segment would be 9 degrees per sample at 20 samples.
  const float m = 4.0f * 10.0f * std::tan(pi / 4.0f) * 4.0f / 3.0f;
  make({{0, 0, 0}, {20, 0, 0}});
  node(0)->out_tangent = {0, 0, m};
  node(1)->in_tangent = {0, 0, -m};
  spline->rebuild();
  const std::vector<SplineSample>& s = spline->samples();
  EXPECT_GT(s.size(), straight);
  for (size_t i = 1; i < s.size(); ++i)
    EXPECT_LE(angle_between(s[i - 1].forward, s[i].forward), 2.5f) << i;
}

}  // namespace
}  // namespace eng::test
