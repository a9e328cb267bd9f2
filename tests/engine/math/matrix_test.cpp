// Matrices: TRS composition, point vs vector transforms, inverse, columns; and default
// construction.
#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace eng {
namespace {

testing::AssertionResult near_vec(const vec3& a, const vec3& b, float tol = 1e-5f) {
  if (distance(a, b) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                     << ", " << b.y << ", " << b.z << ")";
}

TEST(Matrices, TrsScalesThenRotatesThenTranslates) {
  const vec3 pos(10, 20, 30);
  const mat4 m = trs(pos, from_euler(0, 90, 0), vec3(2, 3, 4));
  // (1, 0, 0) -> scaled (2, 0, 0) -> yaw 90 turns +X to -Z -> (0, 0, -2) -> moved.
  EXPECT_TRUE(near_vec(multiply_point(m, vec3(1, 0, 0)), pos + vec3(0, 0, -2)));
  EXPECT_TRUE(near_vec(multiply_point(m, vec3(0, 1, 0)), pos + vec3(0, 3, 0)));
  // Directions ignore the translation.
  EXPECT_TRUE(near_vec(multiply_vector(m, vec3(0, 0, 1)), vec3(4, 0, 0)));
  EXPECT_TRUE(near_vec(extract_scale(m), vec3(2, 3, 4)));
}

TEST(Matrices, InverseAndTranspose) {
  const mat4 m = trs(vec3(-1, 2, 5), from_euler(30, 40, -50), vec3(1, 2, 0.5f));
  const vec3 p(0.3f, -7, 2);
  EXPECT_TRUE(near_vec(multiply_point(inverse(m), multiply_point(m, p)), p, 1e-4f));
  const mat4 id = inverse(m) * m;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(id[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
  }
  const mat4 t = transpose(m);
  EXPECT_EQ(t[1][2], m[2][1]);
  EXPECT_EQ(t[3][0], m[0][3]);
}

TEST(Matrices, PerspectiveDivideOnlyWhenWIsNotOne) {
  mat4 m(1.0f);
  m[3][3] = 2.0f;  // w of every point becomes 2
  EXPECT_TRUE(near_vec(multiply_point(m, vec3(2, 4, 6)), vec3(1, 2, 3)));
  EXPECT_EQ(multiply_point(mat4(1.0f), vec3(2, 4, 6)), vec3(2, 4, 6));
  mat4 flat(1.0f);
  flat[3][3] = 0.0f;  // w = 0: left undivided rather than turned into infinities
  EXPECT_EQ(multiply_point(flat, vec3(2, 4, 6)), vec3(2, 4, 6));
}

TEST(Matrices, Columns) {
  mat4 m(1.0f);
  set_column(m, 3, vec4(1, 2, 3, 1));
  EXPECT_EQ(column(m, 3), vec4(1, 2, 3, 1));
  EXPECT_EQ(multiply_point(m, vec3(0.0f)), vec3(1, 2, 3));
  EXPECT_EQ(multiply_vector(m, vec3(1, 0, 0)), vec3(1, 0, 0));
}

TEST(Matrices, DefaultConstructedValuesAreZeroOrIdentity) {
  // Unassigned fields must read the same in every run.
  const vec3 v;
  const quat q;
  const mat4 m;
  EXPECT_EQ(v, vec3(0.0f));
  EXPECT_EQ(q, quat(1, 0, 0, 0));
  EXPECT_EQ(m, mat4(1.0f));
}

}  // namespace
}  // namespace eng
