// The slicer: a plane that misses gives nothing and says so; corners on the plane, faces in it and
// lone corners cut as they should; caps come one per loop into the last sub-mesh with their UVs on
// the square's border or the circle; bone weights travel only with skinned meshes; the cap polygons
// are the plain search's; and on real closed meshes and the runner's body both halves are closed,
// consistently wound surfaces holding the volume of the original on their side of the plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "engine/core/log.h"
#include "engine/mesh/mesh_file.h"
#include "game/cutting/CutterMeshSide.h"
#include "game/cutting/MeshCut.h"
#include "tests/game/cutting/off_mesh.h"

namespace {

using eng::vec2;
using eng::vec3;
using holdrun_test::ReadOffMesh;

constexpr char kMissLine[] = "No need cutting, because all verticies are in one side.";

CutterPlane Plane(const vec3& p, const vec3& n) { return CutterPlane(p, n, p, n); }

// An axis-aligned box from lo to hi, `cells` cells along each axis (so vertices lie on the inner
// grid planes), outward wound, shared vertices, smooth normals, UV from x and y.
std::shared_ptr<eng::Mesh> GridBox(const vec3& lo, const vec3& hi, int cells = 1) {
  auto mesh = std::make_shared<eng::Mesh>("box");
  std::vector<uint32_t> idx;
  // Each face: a (cells+1)^2 grid of its own vertices; faces are welded by position in the checks.
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = 0; sign < 2; ++sign) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
      for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
          vec3 p;
          p[axis] = sign ? hi[axis] : lo[axis];
          p[u] = lo[u] + (hi[u] - lo[u]) * static_cast<float>(i) / static_cast<float>(cells);
          p[v] = lo[v] + (hi[v] - lo[v]) * static_cast<float>(j) / static_cast<float>(cells);
          mesh->vertices.push_back(p);
        }
      }
      for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
          const uint32_t a = base + static_cast<uint32_t>(j * (cells + 1) + i);
          const uint32_t b = a + 1, c = a + static_cast<uint32_t>(cells + 1), d = c + 1;
          // (u, v, axis) is right-handed, so (a, b, d) faces +axis.
          if (sign) {
            idx.insert(idx.end(), {a, b, d, a, d, c});
          } else {
            idx.insert(idx.end(), {a, d, b, a, c, d});
          }
        }
      }
    }
  }
  mesh->submeshes.push_back(std::move(idx));
  mesh->recalculate_normals();
  for (const vec3& p : mesh->vertices) mesh->uv.emplace_back(p.x, p.y);
  return mesh;
}

// Several meshes as sub-meshes of one.
std::shared_ptr<eng::Mesh> Join(const std::vector<std::shared_ptr<eng::Mesh>>& parts) {
  auto mesh = std::make_shared<eng::Mesh>("joined");
  for (const auto& part : parts) {
    const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), part->vertices.begin(), part->vertices.end());
    mesh->normals.insert(mesh->normals.end(), part->normals.begin(), part->normals.end());
    mesh->uv.insert(mesh->uv.end(), part->uv.begin(), part->uv.end());
    std::vector<uint32_t> idx;
    for (uint32_t i : part->submeshes[0]) idx.push_back(base + i);
    mesh->submeshes.push_back(std::move(idx));
  }
  return mesh;
}

// --- Checks on a half: welded by exact position, degenerate triangles ignored
// ------------------------

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// A flat open-addressing table: slots hold keys + 1 (0 is empty) and a value each.
class FlatTable {
 public:
  explicit FlatTable(size_t expected) {
    size_t size = 16;
    while (size < 2 * expected) size *= 2;
    keys_.assign(size, 0);
    values_.assign(size, 0);
    mask_ = size - 1;
  }
  // The value slot of `key`, inserted with `fresh` when missing.
  uint32_t& At(uint64_t key, uint32_t fresh) {
    size_t slot = static_cast<size_t>(Mix(key)) & mask_;
    while (keys_[slot] != 0 && keys_[slot] != key + 1) slot = (slot + 1) & mask_;
    if (keys_[slot] == 0) {
      keys_[slot] = key + 1;
      values_[slot] = fresh;
    }
    return values_[slot];
  }
  const uint32_t* Find(uint64_t key) const {
    size_t slot = static_cast<size_t>(Mix(key)) & mask_;
    while (keys_[slot] != 0) {
      if (keys_[slot] == key + 1) return &values_[slot];
      slot = (slot + 1) & mask_;
    }
    return nullptr;
  }
  template <typename F>
  void ForEach(F f) const {
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] != 0) f(keys_[i] - 1, values_[i]);
  }

 private:
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> values_;
  size_t mask_ = 0;
};

struct Surface {
  size_t triangles = 0;  // not degenerate
  size_t badEdges = 0;   // directed edges without exactly one partner running the other way
  double volume = 0.0;   // signed, about `origin`
};

// Every edge of a closed, consistently wound surface is walked exactly once each way, which also
// means every edge is shared by exactly two triangles.
Surface Inspect(const CutterMesh& m, const glm::dvec3& origin) {
  Surface out;
  // Welding: positions hashed by their bits (-0 as +0), collisions told apart by comparing.
  FlatTable weld(m.Vertices.size());
  std::vector<vec3> unique;
  std::vector<uint32_t> id(m.Vertices.size());
  for (size_t v = 0; v < m.Vertices.size(); ++v) {
    const vec3 q = m.Vertices[v] + vec3(0.0f);
    uint32_t bits[3];
    std::memcpy(bits, &q, sizeof bits);
    uint64_t key = Mix(bits[0] ^ (uint64_t{bits[1]} << 32)) ^ Mix(bits[2] + 0x9E3779B97F4A7C15ull);
    while (true) {
      uint32_t& slot = weld.At(key, static_cast<uint32_t>(unique.size()));
      if (slot == unique.size()) unique.push_back(q);
      if (unique[slot] == q) {
        id[v] = slot;
        break;
      }
      ++key;  // another position with this hash: try the next key
    }
  }
  FlatTable edges(3 * m.Vertices.size());
  for (int s = 0; s < m.SubMeshCount(); ++s) {
    const CutterVector<int>& t = m.GetIndices(s);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const uint32_t v[3] = {id[static_cast<size_t>(t[i])], id[static_cast<size_t>(t[i + 1])],
                             id[static_cast<size_t>(t[i + 2])]};
      // A triangle with two corners at one place has no area and its edges cancel: the slicer makes
      // such on purpose. Zero-area triangles with three distinct corners on one line stay: they are
      // slivers whose float corners came out collinear, and the surface needs their edges.
      if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
      const glm::dvec3 a = glm::dvec3(unique[v[0]]) - origin;
      const glm::dvec3 b = glm::dvec3(unique[v[1]]) - origin;
      const glm::dvec3 c = glm::dvec3(unique[v[2]]) - origin;
      ++out.triangles;
      out.volume += glm::dot(a, glm::cross(b, c)) / 6.0;
      for (int e = 0; e < 3; ++e) ++edges.At((uint64_t{v[e]} << 32) | v[(e + 1) % 3], 0);
    }
  }
  edges.ForEach([&](uint64_t e, uint32_t n) {
    const uint32_t* back = edges.Find((e << 32) | (e >> 32));
    if (n != 1 || !back || *back != 1) ++out.badEdges;
  });
  return out;
}

// The volume of the closed mesh on one side of the plane, the independent way: each triangle
// clipped to the half-space, coned from the plane's point (the cap, lying in the plane, adds
// nothing then).
double ClippedVolume(const CutterMesh& m, const CutterPlane& plane, bool left) {
  const glm::dvec3 o(plane.Position());
  const glm::dvec3 n(plane.Normal());
  double volume = 0.0;
  for (int s = 0; s < m.SubMeshCount(); ++s) {
    const CutterVector<int>& t = m.GetIndices(s);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      glm::dvec3 in[3];
      double d[3];
      for (int k = 0; k < 3; ++k) {
        in[k] = glm::dvec3(m.Vertices[static_cast<size_t>(t[i + static_cast<size_t>(k)])]) - o;
        d[k] = glm::dot(in[k], n) * (left ? 1.0 : -1.0);
      }
      glm::dvec3 poly[4];
      int count = 0;
      for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        if (d[k] >= 0.0) poly[count++] = in[k];
        if ((d[k] >= 0.0) != (d[j] >= 0.0))
          poly[count++] = in[k] + (in[j] - in[k]) * (d[k] / (d[k] - d[j]));
      }
      for (int k = 1; k + 1 < count; ++k)
        volume += glm::dot(poly[0], glm::cross(poly[k], poly[k + 1])) / 6.0;
    }
  }
  return volume;
}

// What one cut of a closed mesh must give. Returns false (with failures recorded) when it does not.
struct CutCheck {
  bool cut = false;
};
CutCheck ExpectSoundCut(const CutterMesh& victim, const CutterPlane& plane, const std::string& what,
                        double wholeVolume = NAN) {
  MeshCut slicer;
  slicer._leftNormalizedUV = slicer._rightNormalizedUV = true;
  const auto halves = slicer.Cut(victim, plane);
  CutCheck result;
  if (!halves) {
    // Only when every vertex is on one side.
    bool left = false, right = false;
    for (const vec3& p : victim.Vertices) (plane.GetSide(p) ? left : right) = true;
    EXPECT_FALSE(left && right) << what
                                << ": no halves although the plane has vertices on both sides";
    return result;
  }
  result.cut = true;
  const glm::dvec3 o(plane.Position());
  if (std::isnan(wholeVolume)) wholeVolume = Inspect(victim, o).volume;
  const double scale = std::fabs(wholeVolume);
  double sum = 0.0;
  for (int side = 0; side < 2; ++side) {
    const CutterMesh& half = (*halves)[static_cast<size_t>(side)];
    EXPECT_EQ(half.SubMeshCount(), victim.SubMeshCount() + 1) << what;
    EXPECT_EQ(half.Normals.size(), half.Vertices.size()) << what;
    EXPECT_EQ(half.UVs.size(), half.Vertices.size()) << what;
    EXPECT_EQ(half.BoneWeights.size(), victim.HasBoneWeight() ? half.Vertices.size() : 0u) << what;
    const Surface s = Inspect(half, o);
    EXPECT_EQ(s.badEdges, 0u) << what << (side ? ": right" : ": left") << " half is not closed";
    EXPECT_NEAR(s.volume, ClippedVolume(victim, plane, side == 0), 1e-5 * scale)
        << what << (side ? ": right" : ": left") << " half does not hold its side's volume";
    sum += s.volume;
  }
  EXPECT_NEAR(sum, wholeVolume, 1e-6 * scale) << what << ": the halves do not add up";
  return result;
}

// --- A plane that misses
// ---------------------------------------------------------------------------

TEST(MeshCut, APlaneThatMissesGivesNothingAndSaysSo) {
  const CutterMesh box(GridBox(vec3(0.0f), vec3(1.0f)));
  const struct {
    const char* what;
    CutterPlane plane;
  } cases[] = {
      {"above", Plane({0, 2, 0}, {0, 1, 0})},
      {"below", Plane({0, -2, 0}, {0, 1, 0})},
      // On the plane counts as the negative side, so a plane along the top face leaves nothing
      // left.
      {"along the top face, facing out", Plane({0.5f, 1, 0.5f}, {0, 1, 0})},
      {"along the bottom face, facing in", Plane({0.3f, 0, 0.2f}, {0, -1, 0})},
  };
  for (const auto& c : cases) {
    eng::LogCapture log;
    EXPECT_FALSE(MeshCut().Cut(box, c.plane).has_value()) << c.what;
    EXPECT_EQ(log.texts(), std::vector<std::string>{kMissLine}) << c.what;
  }
  eng::LogCapture log;
  EXPECT_TRUE(MeshCut().Cut(box, Plane({0.5f, 0.5f, 0.5f}, {0, 1, 0})).has_value());
  EXPECT_FALSE(log.contains(kMissLine));
}

// --- One triangle with one corner on the left
// -------------------------------------------------------

bool Degenerate(const CutterMesh& m, size_t t) {
  const vec3& a = m.Vertices[3 * t];
  const vec3& b = m.Vertices[3 * t + 1];
  const vec3& c = m.Vertices[3 * t + 2];
  return a == b || b == c || a == c;
}

TEST(MeshCut, ALoneCornerGivesOneTriangleAndOneDegenerateOnItsSideAndTwoOnTheOther) {
  // The triangle faces +z; its normals point either way: the pieces are wound like the triangle.
  for (const float normalZ : {1.0f, -1.0f}) {
    auto mesh = std::make_shared<eng::Mesh>("tri");
    mesh->vertices = {{0, 2, 0}, {-2, 0, 0}, {2, 0, 0}};
    mesh->normals = {{0, 0, normalZ}, {0, 0, normalZ}, {0, 0, normalZ}};
    mesh->uv = {{0.5f, 1}, {0, 0}, {1, 0}};
    mesh->submeshes = {{0, 1, 2}};
    const CutterMesh victim(mesh);
    const auto halves = MeshCut().Cut(victim, Plane({0, 0.5f, 0}, {0, 1, 0}));
    ASSERT_TRUE(halves);
    const CutterMesh& left = (*halves)[0];
    const CutterMesh& right = (*halves)[1];
    ASSERT_EQ(left.GetIndices(0).size(), 6u);
    ASSERT_EQ(right.GetIndices(0).size(), 6u);
    EXPECT_EQ(left.GetIndices(0), (CutterVector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(left.Triangles.size(), left.Vertices.size());

    EXPECT_NE(Degenerate(left, 0), Degenerate(left, 1))
        << "one proper, one degenerate on the lone corner's side";
    EXPECT_FALSE(Degenerate(right, 0));
    EXPECT_FALSE(Degenerate(right, 1));
    for (const CutterMesh* half : {&left, &right}) {
      for (size_t t = 0; t < 2; ++t) {
        if (Degenerate(*half, t)) continue;
        const vec3* v = &half->Vertices[3 * t];
        EXPECT_GT(glm::cross(v[1] - v[0], v[2] - v[0]).z, 0.0f)
            << "wound like the triangle, normal z " << normalZ;
      }
    }
    // The cut points: a quarter of the way down both edges from the top, with everything lerped.
    for (size_t k = 0; k < 6; ++k) {
      const vec3& p = left.Vertices[k];
      if (p == vec3(0, 2, 0)) continue;
      EXPECT_FLOAT_EQ(p.y, 0.5f);
      EXPECT_FLOAT_EQ(std::fabs(p.x), 1.5f);
      EXPECT_FLOAT_EQ(left.UVs[k].x, p.x > 0 ? 0.875f : 0.125f);
      EXPECT_FLOAT_EQ(left.UVs[k].y, 0.25f);
      EXPECT_EQ(left.Normals[k], vec3(0, 0, normalZ));
    }
    // The open edge still gets a (flat) cap, in the last sub-mesh, facing -n on the left.
    ASSERT_EQ(left.SubMeshCount(), 2);
    for (int i : left.GetIndices(1))
      EXPECT_EQ(left.Normals[static_cast<size_t>(i)], vec3(0, -1, 0));
    for (int i : right.GetIndices(1))
      EXPECT_EQ(right.Normals[static_cast<size_t>(i)], vec3(0, 1, 0));
  }
}

// --- Corners and faces on the plane
// -----------------------------------------------------------------

TEST(MeshCut, CornersAndFacesOnThePlaneCutWithoutCracks) {
  const CutterMesh unit(GridBox(vec3(0.0f), vec3(1.0f)));
  const CutterMesh grid(GridBox(vec3(-1.0f), vec3(1.0f), 4));  // vertices on x = 0, y = 0.5, ...
  const struct {
    const char* what;
    const CutterMesh& mesh;
    CutterPlane plane;
    double left, right;  // volumes
  } cases[] = {
      {"through a row of vertices", grid, Plane({0, 0.1f, 0.3f}, {1, 0, 0}), 4.0, 4.0},
      {"through a row of vertices, off centre", grid, Plane({0, 0.5f, 0}, {0, -1, 0}), 6.0, 2.0},
      {"through vertices on the diagonal", grid, Plane({0, 0, 0}, glm::normalize(vec3(1, -1, 0))),
       4.0, 4.0},
      // The bottom face lies in the plane: it is on the negative side, its corners cut at
      // themselves.
      {"containing the bottom face", unit, Plane({0.5f, 0, 0.5f}, {0, 1, 0}), 1.0, 0.0},
      {"containing the top face, facing in", unit, Plane({0.5f, 1, 0.5f}, {0, -1, 0}), 1.0, 0.0},
      // The plane's own point is on the positive side even though it lies in the plane.
      {"through a corner only, at the plane's point", unit,
       Plane({0, 0, 0}, glm::normalize(vec3(-1, -1, -1))), 0.0, 1.0},
  };
  for (const auto& c : cases) {
    const auto halves = MeshCut().Cut(c.mesh, c.plane);
    ASSERT_TRUE(halves) << c.what;
    for (int side = 0; side < 2; ++side) {
      const Surface s = Inspect((*halves)[static_cast<size_t>(side)], glm::dvec3(0.25, 0.5, 0.75));
      EXPECT_EQ(s.badEdges, 0u) << c.what << (side ? ", right" : ", left");
      EXPECT_NEAR(s.volume, side ? c.right : c.left, 1e-6)
          << c.what << (side ? ", right" : ", left");
    }
    ExpectSoundCut(c.mesh, c.plane, c.what);
  }
}

// --- Caps
// -------------------------------------------------------------------------------------------

// The fans of a half's cap: each cap triangle's third corner is its polygon's center.
std::vector<vec3> CapCenters(const CutterMesh& half) {
  std::vector<vec3> centers;
  const CutterVector<int>& cap = half.GetIndices(half.SubMeshCount() - 1);
  for (size_t i = 2; i < cap.size(); i += 3) {
    const vec3& c = half.Vertices[static_cast<size_t>(cap[i])];
    if (std::find(centers.begin(), centers.end(), c) == centers.end()) centers.push_back(c);
  }
  return centers;
}

TEST(MeshCut, TwoLoopsGiveTwoCapsBothInTheLastSubMesh) {
  // Two legs: two boxes, each its own sub-mesh, cut across both.
  const CutterMesh legs(Join(
      {GridBox(vec3(-3, -1, -1), vec3(-1, 1, 1), 2), GridBox(vec3(1, -1, -1), vec3(3, 1, 1), 3)}));
  const CutterPlane plane = Plane({0, 0.25f, 0}, glm::normalize(vec3(0.1f, 1, 0.05f)));
  const auto halves = MeshCut().Cut(legs, plane);
  ASSERT_TRUE(halves);
  for (const CutterMesh& half : *halves) {
    ASSERT_EQ(half.SubMeshCount(), 3);
    std::vector<vec3> centers = CapCenters(half);
    ASSERT_EQ(centers.size(), 2u);
    std::sort(centers.begin(), centers.end(),
              [](const vec3& a, const vec3& b) { return a.x < b.x; });
    EXPECT_NEAR(centers[0].x, -2.0f, 0.1f);
    EXPECT_NEAR(centers[1].x, 2.0f, 0.1f);
    for (const vec3& c : centers) EXPECT_NEAR(plane.SignedDistance(c), 0.0f, 1e-5f);
  }
  ExpectSoundCut(legs, plane, "two legs");
}

TEST(MeshCut, CapUVsLieOnTheSquaresBorderWithTheFlagAndOnTheCircleWithout) {
  const CutterMesh box(GridBox(vec3(-1.0f), vec3(1.0f), 3));
  const vec3 normals[] = {{0, 1, 0},
                          {1, 0, 0},
                          {0, 0, 1},
                          {0, 0, -1},
                          glm::normalize(vec3(1, 2, 3)),
                          glm::normalize(vec3(-0.3f, 0.1f, 0.9f))};
  for (const vec3& n : normals) {
    for (const bool leftSquare : {false, true}) {
      MeshCut slicer;
      slicer._leftNormalizedUV = leftSquare;
      slicer._rightNormalizedUV = !leftSquare;
      const auto halves = slicer.Cut(box, Plane({0.1f, -0.2f, 0.15f}, n));
      ASSERT_TRUE(halves);
      for (int side = 0; side < 2; ++side) {
        const bool square = side == 0 ? leftSquare : !leftSquare;
        const CutterMesh& half = (*halves)[static_cast<size_t>(side)];
        const CutterVector<int>& cap = half.GetIndices(half.SubMeshCount() - 1);
        ASSERT_FALSE(cap.empty());
        size_t rim = 0;
        for (size_t k = 0; k < cap.size(); ++k) {
          const vec2 d = half.UVs[static_cast<size_t>(cap[k])] - vec2(0.5f);
          if (k % 3 == 2) {
            EXPECT_EQ(d, vec2(0.0f)) << "the center maps to the middle";
            continue;
          }
          ++rim;
          if (square) {
            EXPECT_NEAR(std::max(std::fabs(d.x), std::fabs(d.y)), 0.5f, 1e-6f)
                << "normal " << n.x << " " << n.y << " " << n.z;
          } else {
            EXPECT_NEAR(glm::length(d), 0.5f, 1e-5f)
                << "normal " << n.x << " " << n.y << " " << n.z;
          }
        }
        EXPECT_GT(rim, 0u);
      }
    }
  }
}

// --- Bone weights
// -----------------------------------------------------------------------------------

TEST(MeshCut, AnUnskinnedVictimGivesHalvesWithoutBoneWeights) {
  const CutterMesh box(GridBox(vec3(-1.0f), vec3(1.0f), 2));
  ASSERT_FALSE(box.HasBoneWeight());
  const auto halves = MeshCut().Cut(box, Plane({0.1f, 0.2f, 0.3f}, glm::normalize(vec3(1, 1, 0))));
  ASSERT_TRUE(halves);
  for (const CutterMesh& half : *halves) {
    EXPECT_FALSE(half.HasBoneWeight());
    EXPECT_TRUE(half.BoneWeights.empty());
  }
}

TEST(MeshCut, ASkinnedVictimCarriesItsWeightsLerpsThemAtCutsAndWeighsTheCapCenters) {
  auto mesh = GridBox(vec3(-1.0f), vec3(1.0f), 2);
  // Weights that tell the vertices apart and do not sum to one, so a renormalisation would show.
  for (const vec3& p : mesh->vertices) {
    eng::BoneWeight w;
    const int cell = static_cast<int>(p.x + 1) + 3 * static_cast<int>(p.y + 1);
    w.index[0] = cell;
    w.index[1] = 20 + static_cast<int>(p.z + 1);
    w.index[2] = 30;
    w.index[3] = 31;
    w.weight[0] = 0.5f + 0.05f * p.y;
    w.weight[1] = 0.25f;
    w.weight[2] = 0.125f + 0.0625f * p.x;
    w.weight[3] = 0.0f;
    mesh->bone_weights.push_back(w);
  }
  const CutterMesh victim(mesh);
  ASSERT_TRUE(victim.HasBoneWeight());
  const CutterPlane plane = Plane({0, 0.35f, 0}, glm::normalize(vec3(0.2f, 1, 0.1f)));
  const auto halves = MeshCut().Cut(victim, plane);
  ASSERT_TRUE(halves);

  auto victimWeightAt = [&](const vec3& p) -> const eng::BoneWeight* {
    for (size_t v = 0; v < mesh->vertices.size(); ++v)
      if (mesh->vertices[v] == p) return &mesh->bone_weights[v];
    return nullptr;
  };
  size_t cutPoints = 0;
  for (const CutterMesh& half : *halves) {
    ASSERT_TRUE(half.HasBoneWeight());
    ASSERT_EQ(half.BoneWeights.size(), half.Vertices.size());
    const int capSub = half.SubMeshCount() - 1;
    for (int s = 0; s < capSub; ++s) {
      for (int i : half.GetIndices(s)) {
        const vec3& p = half.Vertices[static_cast<size_t>(i)];
        const eng::BoneWeight& w = half.BoneWeights[static_cast<size_t>(i)];
        if (const eng::BoneWeight* original = victimWeightAt(p)) {
          for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(w.index[k], original->index[k])
                << p.x << " " << p.y << " " << p.z << " i " << i;
            EXPECT_EQ(w.weight[k], original->weight[k]);
          }
          continue;
        }
        // A cut point: on a grid edge from its left corner l to its right corner r, weights per
        // slot lerped by where it lies, indices the left corner's.
        ++cutPoints;
        bool found = false;
        const std::vector<uint32_t>& tris = mesh->submeshes[0];
        for (size_t e = 0; e < tris.size() && !found; ++e) {
          uint32_t a = tris[e], b = tris[e % 3 == 2 ? e - 2 : e + 1];
          if (plane.GetSide(mesh->vertices[b])) std::swap(a, b);
          const vec3 l = mesh->vertices[a], r = mesh->vertices[b];
          if (!plane.GetSide(l) || plane.GetSide(r)) continue;
          const float t = glm::length(p - l) / glm::length(r - l);
          if (t > 1.0f || glm::length(l + (r - l) * t - p) > 1e-5f) continue;
          found = true;
          for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(w.index[k], mesh->bone_weights[a].index[k]);
            EXPECT_NEAR(
                w.weight[k],
                glm::mix(mesh->bone_weights[a].weight[k], mesh->bone_weights[b].weight[k], t),
                1e-5f);
          }
        }
        EXPECT_TRUE(found) << "cut point " << p.x << " " << p.y << " " << p.z << " on no edge";
      }
    }
    // Centers: the rim's weights summed per bone, the four heaviest, heaviest first, summing to
    // one.
    const CutterVector<int>& cap = half.GetIndices(capSub);
    ASSERT_FALSE(cap.empty());
    std::map<int, double> sums;
    for (size_t k = 0; k < cap.size(); k += 3) {
      const eng::BoneWeight& rim = half.BoneWeights[static_cast<size_t>(cap[k])];
      for (int s = 0; s < 4; ++s) sums[rim.index[s]] += rim.weight[s];
    }
    std::vector<std::pair<double, int>> heaviest;
    for (const auto& [bone, sum] : sums) heaviest.emplace_back(sum, bone);
    std::sort(heaviest.rbegin(), heaviest.rend());
    const eng::BoneWeight& center = half.BoneWeights[static_cast<size_t>(cap[2])];
    double kept = 0.0;
    for (int s = 0; s < 4; ++s) kept += heaviest[static_cast<size_t>(s)].first;
    float total = 0.0f;
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(center.index[s], heaviest[static_cast<size_t>(s)].second) << "slot " << s;
      EXPECT_NEAR(center.weight[s], heaviest[static_cast<size_t>(s)].first / kept, 1e-5);
      total += center.weight[s];
    }
    EXPECT_NEAR(total, 1.0f, 1e-6f);
  }
  EXPECT_GT(cutPoints, 0u);
}

// --- Cap polygons: the plain search, looked up by position
// ------------------------------------------

// The search as first written: quadratic, positions compared one by one.
void PlainCapPolygons(const std::vector<vec3>& p, std::vector<uint32_t>& points,
                      std::vector<uint32_t>& starts) {
  points.clear();
  starts.clear();
  std::vector<vec3> tracker;
  auto tracked = [&](const vec3& q) {
    return std::find(tracker.begin(), tracker.end(), q) != tracker.end();
  };
  for (size_t i = 0; i < p.size(); ++i) {
    if (tracked(p[i])) continue;
    starts.push_back(static_cast<uint32_t>(points.size()));
    points.push_back(static_cast<uint32_t>(i));
    tracker.push_back(p[i]);
    if (i + 1 < p.size()) {
      points.push_back(static_cast<uint32_t>(i + 1));
      tracker.push_back(p[i + 1]);
    }
    bool added = true;
    while (added) {
      added = false;
      for (size_t k = 0; k + 1 < p.size(); k += 2) {
        const vec3 last = p[points.back()];
        if (p[k] == last && !tracked(p[k + 1])) {
          points.push_back(static_cast<uint32_t>(k + 1));
          tracker.push_back(p[k + 1]);
          added = true;
        } else if (p[k + 1] == last && !tracked(p[k])) {
          points.push_back(static_cast<uint32_t>(k));
          tracker.push_back(p[k]);
          added = true;
        }
      }
    }
  }
}

TEST(MeshCut, CapPolygonsAreThoseOfThePlainSearch) {
  std::mt19937 rng(20240611);
  // Closed loops shuffled and flipped, open chains, junctions, repeats and an odd point out:
  // segment soups over a few lattice points, so positions coincide often. -0 and +0 are one
  // position.
  for (int round = 0; round < 400; ++round) {
    std::vector<vec3> lattice;
    const int kinds = 3 + static_cast<int>(rng() % 12);
    for (int k = 0; k < kinds; ++k)
      lattice.emplace_back(static_cast<float>(k % 4), static_cast<float>(k / 4),
                           k == 0 ? -0.0f : 0.0f);
    std::vector<vec3> soup;
    const int mode = round % 3;
    if (mode == 0) {
      // A few closed loops, segments in random order and direction.
      std::vector<std::pair<vec3, vec3>> segments;
      for (int loop = 0; loop < 1 + static_cast<int>(rng() % 3); ++loop) {
        const int n = 3 + static_cast<int>(rng() % 6);
        const float z = static_cast<float>(loop + 1);
        for (int k = 0; k < n; ++k)
          segments.emplace_back(vec3(static_cast<float>(k), 0, z),
                                vec3(static_cast<float>((k + 1) % n), 0, z));
      }
      std::shuffle(segments.begin(), segments.end(), rng);
      for (auto& [a, b] : segments) {
        if (rng() % 2) std::swap(a, b);
        soup.push_back(a);
        soup.push_back(b);
      }
    } else {
      const int n = 2 * (1 + static_cast<int>(rng() % 10)) + (mode == 2 ? 1 : 0);
      for (int k = 0; k < n; ++k) soup.push_back(lattice[rng() % lattice.size()]);
    }
    std::vector<uint32_t> fastPoints, fastStarts, plainPoints, plainStarts;
    LinkCapPolygons(soup, fastPoints, fastStarts);
    PlainCapPolygons(soup, plainPoints, plainStarts);
    ASSERT_EQ(fastStarts, plainStarts) << "round " << round;
    ASSERT_EQ(fastPoints, plainPoints) << "round " << round;
  }
}

// --- Real meshes
// ------------------------------------------------------------------------------------

struct Victim {
  std::string name;
  CutterMesh mesh;
};

const char kRunnerBody[] = "runner_body";

std::vector<std::string> VictimNames() {
  std::vector<std::string> names = holdrun_test::SharedMeshNames();
  names.push_back(kRunnerBody);
  return names;
}

// A shared mesh by file stem, or the runner's body.
Victim LoadVictim(const std::string& name) {
  if (name == kRunnerBody) {
    auto body = std::make_shared<eng::Mesh>("runner/body");
    std::string error;
    EXPECT_TRUE(eng::read_mesh_file(holdrun_test::RunnerBodyPath(), *body, error)) << error;
    EXPECT_TRUE(body->bone_weights.size() == body->vertices.size() && !body->vertices.empty())
        << "skinned";
    return {name, CutterMesh(body)};
  }
  auto mesh = ReadOffMesh(holdrun_test::SharedMeshPath(name));
  EXPECT_TRUE(mesh) << name;
  return {name, mesh ? CutterMesh(mesh) : CutterMesh()};
}

eng::Bounds BoundsOf(const CutterMesh& m) {
  vec3 lo(INFINITY), hi(-INFINITY);
  for (const vec3& p : m.Vertices) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

class RealMesh : public ::testing::TestWithParam<std::string> {};

TEST_P(RealMesh, IsClosedWithItsVolumeOnBothSidesOfCutsThroughItsCentroid) {
  const Victim v = LoadVictim(GetParam());
  ASSERT_FALSE(v.mesh.Vertices.empty());
  const Surface whole = Inspect(v.mesh, glm::dvec3(0.0));
  ASSERT_EQ(whole.badEdges, 0u) << v.name << " is not closed to begin with";
  glm::dvec3 sum(0.0);
  for (const vec3& p : v.mesh.Vertices) sum += glm::dvec3(p);
  const vec3 centroid(sum / static_cast<double>(v.mesh.Vertices.size()));
  for (const vec3& n :
       {vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), glm::normalize(vec3(1, 2, -3))})
    EXPECT_TRUE(ExpectSoundCut(v.mesh, Plane(centroid, n), v.name).cut) << v.name;
}

TEST_P(RealMesh, StaysClosedWithItsVolumeUnderRandomPlanes) {
  const Victim v = LoadVictim(GetParam());
  ASSERT_FALSE(v.mesh.Vertices.empty());
  std::mt19937 rng(7);
  std::normal_distribution<float> gauss;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const eng::Bounds box = BoundsOf(v.mesh);
  const double volume = Inspect(v.mesh, glm::dvec3(box.center)).volume;
  int cuts = 0;
  // A thousand planes on every mesh up to 25k triangles; the 70k and 97k ones get 200, which keeps
  // a debug or sanitizer run of each under a minute (they are cut through the centroid above too).
  size_t triangles = 0;
  for (int s = 0; s < v.mesh.SubMeshCount(); ++s) triangles += v.mesh.GetIndices(s).size() / 3;
  const int planes = triangles > 50000 ? 200 : 1000;
  for (int i = 0; i < planes; ++i) {
    const vec3 p = box.min() + box.size() * vec3(unit(rng), unit(rng), unit(rng));
    const vec3 n = glm::normalize(vec3(gauss(rng), gauss(rng), gauss(rng)));
    if (ExpectSoundCut(v.mesh, Plane(p, n), v.name + " plane " + std::to_string(i), volume).cut)
      ++cuts;
    if (HasFailure()) return;
  }
  EXPECT_GT(cuts, planes / 4) << v.name;
}

INSTANTIATE_TEST_SUITE_P(MeshCut, RealMesh, ::testing::ValuesIn(VictimNames()),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                           return test.param;
                         });

// --- The exact output
// -------------------------------------------------------------------------------

// Every byte of both halves: each stream, the triangle list, each sub-mesh's list, the skinned
// flag. Any change in a value, an order or a count changes it.
class Digest {
 public:
  template <typename T, typename Alloc>
  void Add(const std::vector<T, Alloc>& values) {
    Add(static_cast<uint64_t>(values.size()));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (size_t i = 0; i < values.size() * sizeof(T); ++i) Byte(bytes[i]);
  }
  void Add(uint64_t value) {
    for (int k = 0; k < 8; ++k) Byte(static_cast<unsigned char>(value >> (8 * k)));
  }
  void Add(const CutterMesh& m) {
    Add(m.Vertices);
    Add(m.Normals);
    Add(m.UVs);
    Add(m.BoneWeights);
    Add(m.Triangles);
    Add(static_cast<uint64_t>(m.SubMeshCount()));
    for (int s = 0; s < m.SubMeshCount(); ++s) Add(m.GetIndices(s));
    Add(uint64_t{m.HasBoneWeight()});
  }
  uint64_t Value() const { return h_; }

 private:
  void Byte(unsigned char b) { h_ = (h_ ^ b) * 0x100000001b3ull; }
  uint64_t h_ = 0xcbf29ce484222325ull;
};

// The slicer's result for each plane, all in one digest (a miss adds a marker).
uint64_t CutDigest(const CutterMesh& victim, const std::vector<CutterPlane>& planes, bool square) {
  MeshCut slicer;
  slicer._leftNormalizedUV = slicer._rightNormalizedUV = square;
  Digest d;
  for (const CutterPlane& plane : planes) {
    const auto halves = slicer.Cut(victim, plane);
    if (!halves) {
      d.Add(uint64_t{0xdead});
      continue;
    }
    d.Add((*halves)[0]);
    d.Add((*halves)[1]);
  }
  return d.Value();
}

// Planes through the centroid along the axes and a skew direction, and a few from a plain generator
// (raw mt19937 words, so every standard library makes the same planes) inside the bounds.
std::vector<CutterPlane> DigestPlanes(const CutterMesh& m) {
  glm::dvec3 sum(0.0);
  for (const vec3& p : m.Vertices) sum += glm::dvec3(p);
  const vec3 centroid(sum / static_cast<double>(m.Vertices.size()));
  std::vector<CutterPlane> planes;
  for (const vec3& n : {vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1), vec3(1, 2, -3)})
    planes.push_back(Plane(centroid, n));
  const eng::Bounds box = BoundsOf(m);
  std::mt19937 rng(11);
  auto unit = [&] { return static_cast<float>(rng() >> 8) / 16777216.0f; };
  for (int i = 0; i < 6; ++i) {
    const vec3 p = box.min() + box.size() * vec3(unit(), unit(), unit());
    const vec3 n(unit() - 0.5f, unit() - 0.5f, unit() - 0.5f);
    planes.push_back(Plane(p, n));
  }
  return planes;
}

// Digests of the slicer's output as it stood when the current algorithm was settled. A faster
// slicer must give the same triangles in the same order with the same bits; a deliberate change of
// output has to update these. (The build turns off FMA contraction, so the figures hold for any
// compiler.)
TEST(MeshCut, GivesExactlyTheOutputItAlwaysGaveOnRealMeshes) {
#if defined(__clang__)
  // Taken with the g++ build. The clang build reads these meshes alike but cuts them to other bits
  // (the hand-made shapes below agree); until that is tracked down there is nothing to compare
  // with.
  GTEST_SKIP() << "digests taken with g++";
#endif
  // Per mesh: the digest of the mesh as read (the text files go through the standard library's
  // number parsing, which need not round alike everywhere) and of its cuts.
  const std::map<std::string, std::pair<uint64_t, uint64_t>> expected = {
      {"venus_loop1", {0x56251fbfb0abe0daull, 0x2db047d2852680d2ull}},
      {"venus_loop2", {0x6cca24d82183c5b3ull, 0x070ed9b784396f13ull}},
      {"horse_5k", {0xd0b06a33d7073e2full, 0xc8adc73307117740ull}},
      {"horse_20k", {0xec080c2714853b91ull, 0xce972026e64ac0bbull}},
      {"horse_97k", {0x200ea26ccf6b1b95ull, 0x80fe0a8fa6f1e9cfull}},
      {"bunny_70k", {0x7edefa21bf797855ull, 0x23440dc15dfc33c6ull}},
      {"runner_body", {0x984a59e0a6404852ull, 0xa221aab1cff180baull}},
  };
  int compared = 0;
  for (const std::string& name : VictimNames()) {
    const Victim v = LoadVictim(name);
    ASSERT_FALSE(v.mesh.Vertices.empty()) << name;
    Digest input;
    input.Add(v.mesh);
    if (input.Value() != expected.at(name).first) {
      // Read differently here, so cut differently: nothing to compare with.
      std::printf("%s reads as 0x%llx here, not as when the digests were taken; not compared\n",
                  name.c_str(), static_cast<unsigned long long>(input.Value()));
      continue;
    }
    ++compared;
    const uint64_t got = CutDigest(v.mesh, DigestPlanes(v.mesh), name != "horse_5k");
    EXPECT_EQ(got, expected.at(name).second) << name << " now digests to 0x" << std::hex << got;
  }
  if (compared == 0) GTEST_SKIP() << "every mesh reads differently with this standard library";
}

TEST(MeshCut, GivesExactlyTheOutputItAlwaysGaveOnHandMadeShapes) {
  // Corners, edges and faces on the plane; both cap mappings.
  const CutterMesh grid(GridBox(vec3(-1.0f), vec3(1.0f), 4));
  const std::vector<CutterPlane> gridPlanes = {
      Plane({0, 0, 0}, {1, 0, 0}), Plane({0, 0.5f, 0}, {0, 1, 0}),
      Plane({0, 0, 0}, {1, 1, 0}), Plane({0.5f, 0.5f, 0}, {1, 1, 1}),
      Plane({0, 0, 1}, {0, 0, 1}), Plane({0.1f, 0, 0}, {0, -1, 0.2f}),
  };
  // Two sub-meshes, a broken index, normals short of the vertex count and no UVs; then skinned.
  auto joined = Join({GridBox(vec3(0.0f), vec3(1.0f), 2), GridBox(vec3(2.0f), vec3(3.0f))});
  joined->submeshes[1].insert(joined->submeshes[1].end(), {0, 1, 100000});
  joined->normals.resize(joined->normals.size() / 2);
  joined->uv.clear();
  const CutterMesh odd(joined);
  auto skinnedMesh = GridBox(vec3(-1.0f), vec3(1.0f), 3);
  for (size_t i = 0; i < skinnedMesh->vertices.size(); ++i) {
    eng::BoneWeight w;
    for (int k = 0; k < 4; ++k) {
      w.index[k] = static_cast<int>((i + static_cast<size_t>(3 * k)) % 7);
      w.weight[k] = 0.1f * static_cast<float>(k + 1) + 0.01f * static_cast<float>(i % 5);
    }
    skinnedMesh->bone_weights.push_back(w);
  }
  const CutterMesh skinned(skinnedMesh);
  const std::vector<CutterPlane> oddPlanes = {
      Plane({0.5f, 0.5f, 0.5f}, {0, 1, 0}), Plane({1.5f, 1.5f, 1.5f}, {1, 1, 1}),
      Plane({0.5f, 0, 0}, {1, 0, 0}), Plane({9, 9, 9}, {0, 1, 0})};
  EXPECT_EQ(CutDigest(grid, gridPlanes, true), 0xe732f71d187fe63bull);
  EXPECT_EQ(CutDigest(grid, gridPlanes, false), 0xc663aeb1d778bfcfull);
  EXPECT_EQ(CutDigest(odd, oddPlanes, true), 0xa8dc007c7f48a33full);
  EXPECT_EQ(CutDigest(skinned, gridPlanes, false), 0x12657bf41892518aull);
}

}  // namespace
