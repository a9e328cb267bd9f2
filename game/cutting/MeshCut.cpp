#include "game/cutting/MeshCut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>

#include "engine/core/log.h"
#include "game/cutting/CutterMeshSide.h"

namespace {

// Signed distance of v from the plane through p along n: the one formula both the side pass and the
// cut points use, so a corner's side and its cut parameter never disagree.
inline float PlaneDistance(const eng::vec3& v, const eng::vec3& p, const eng::vec3& n) {
  const float dx = v.x - p.x, dy = v.y - p.y, dz = v.z - p.z;
  return dx * n.x + dy * n.y + dz * n.z;
}

// A point at parameter t from l to r. Written as l(1 - t) + rt, so t = 0 gives l and t = 1 gives r
// exactly: a corner on the plane is its own cut point and the cut meets its neighbours without
// cracks.
CutterCorner LerpCorner(const CutterCorner& l, const CutterCorner& r, float t, bool skinned) {
  const float s = 1.0f - t;
  CutterCorner c{l.point * s + r.point * t, l.normal * s + r.normal * t, l.uv * s + r.uv * t, {}};
  if (skinned) {
    for (int k = 0; k < 4; ++k) {
      c.boneWeight.index[k] = l.boneWeight.index[k];
      c.boneWeight.weight[k] = l.boneWeight.weight[k] * s + r.boneWeight.weight[k] * t;
    }
  }
  return c;
}

// Cuts one triangle whose corners are on both sides into the two triangles each side gets.
//
// The winding follows the triangle's own corner order: every piece faces the way the whole did. The
// pieces (left0, new0, new1) and (right1-or-left1 ...) are wound like (left0, right0, third
// corner), which is the triangle's order when right0 follows left0 in it; the other two are wound
// the other way. (A check against a corner's interpolated normal gets slivers and creases wrong.)
void CutFace(const uint32_t corners[3], const CutterVictimStreams& victim, MeshCutData& data) {
  const uint8_t none = 3;
  uint8_t left[2] = {none, none};
  uint8_t right[2] = {none, none};
  const eng::vec3& p = data.Blade.Position();
  const eng::vec3& n = data.Blade.Normal();
  float distances[3];
  for (uint8_t k = 0; k < 3; ++k) {
    const uint32_t v = corners[k];
    distances[k] = PlaneDistance(victim.vertices[v], p, n);
    const bool isLeft = distances[k] > 0.0f || victim.vertices[v] == p;
    uint8_t* slots = isLeft ? left : right;
    if (slots[0] == none) {
      slots[0] = slots[1] = k;
    } else {
      slots[1] = k;
    }
  }
  const bool skinned = victim.boneWeights != nullptr;
  // Each corner built once, in place (a default corner would be zero-filled first).
  const CutterCorner l[2] = {victim.Corner(corners[left[0]]), victim.Corner(corners[left[1]])};
  const CutterCorner r[2] = {victim.Corner(corners[right[0]]), victim.Corner(corners[right[1]])};
  auto cutAt = [&](int s) {
    // The left distance is >= 0 and the right one <= 0, so t is in [0, 1]; both zero (an edge lying
    // in the plane) cuts at the left corner.
    const float dl = distances[left[s]];
    const float span = dl - distances[right[s]];
    const float t = span > 0.0f ? std::min(dl / span, 1.0f) : 0.0f;
    return LerpCorner(l[s], r[s], t, skinned);
  };
  const CutterCorner cut[2] = {cutAt(0), cutAt(1)};
  for (int s = 0; s < 2; ++s) {
    data.NewVertices.push_back(cut[s].point);
    if (skinned) data.NewBoneWeights.push_back(cut[s].boneWeight);
  }
  const bool even = right[0] == (left[0] + 1) % 3;
  data.NewSegmentForward.push_back(even ? 1 : 0);
  data.LeftSide.AddCorners(l[0], cut[0], cut[1], !even);
  data.LeftSide.AddCorners(l[0], l[1], cut[1], even);
  data.RightSide.AddCorners(r[0], cut[0], cut[1], even);
  data.RightSide.AddCorners(r[0], r[1], cut[1], !even);
}

// The cap's UV axes in the plane: up from the normal as (n.y, -n.x, n.z), made square to it, and
// left = n x up. Made orthonormal so the circle mapping really has radius 0.5 and a normal along z
// still gets two axes.
void CapAxes(const eng::vec3& n, eng::vec3& left, eng::vec3& up) {
  up = eng::vec3(n.y, -n.x, n.z);
  const float along = glm::dot(up, n);
  if (along != 0.0f) up -= along * n;
  float len = glm::length(up);
  if (len < 1e-4f) {
    up = glm::cross(n, eng::vec3(1.0f, 0.0f, 0.0f));
    len = glm::length(up);
  }
  up /= len;
  left = glm::cross(n, up);
}

eng::vec2 CapUV(const eng::vec3& d, const eng::vec3& left, const eng::vec3& up, bool square) {
  const float a = glm::dot(d, left);
  const float b = glm::dot(d, up);
  const float scale =
      square ? std::max(std::fabs(a), std::fabs(b)) : 2.0f * std::sqrt(a * a + b * b);
  if (!(scale > 0.0f)) return {0.5f, 0.5f};
  const float k = square ? 0.5f / scale : 1.0f / scale;
  return {0.5f + a * k, 0.5f + b * k};
}

// The center's bone weight: the polygon's weights summed per bone, the (up to) four heaviest bones
// kept, heaviest first, weights made to sum to one.
eng::BoneWeight CenterBoneWeight(const std::vector<eng::BoneWeight>& weights) {
  std::vector<std::pair<int, float>> sums;
  for (const eng::BoneWeight& w : weights) {
    for (int k = 0; k < 4; ++k) {
      auto it = std::find_if(sums.begin(), sums.end(),
                             [&](const auto& s) { return s.first == w.index[k]; });
      if (it == sums.end()) {
        sums.emplace_back(w.index[k], w.weight[k]);
      } else {
        it->second += w.weight[k];
      }
    }
  }
  std::stable_sort(sums.begin(), sums.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  const size_t kept = std::min<size_t>(4, sums.size());
  float total = 0.0f;
  for (size_t k = 0; k < kept; ++k) total += sums[k].second;
  eng::BoneWeight center;
  for (size_t k = 0; k < kept; ++k) {
    center.index[k] = sums[k].first;
    center.weight[k] = total > 0.0f ? sums[k].second / total : 0.0f;
  }
  return center;
}

// Fills the polygon in CapVertpolygon as a fan around its center into both sides' last sub-mesh.
// `border` tells which way the polygon runs: > 0 along the left half's border, < 0 against it, 0
// unknown (then the polygon's own turn around the normal decides). Each half's cap runs against its
// border, so every cap edge meets its neighbour the other way round and a loop around a hole is
// filled facing the other way, cancelling the outer cap there.
void FillCap(MeshCutData& data, double border, bool leftSquare, bool rightSquare) {
  const std::vector<eng::vec3>& polygon = data.CapVertpolygon;
  const size_t count = polygon.size();
  if (count == 0) return;
  const bool skinned = data.VictimMesh.HasBoneWeight();
  glm::dvec3 sum(0.0);
  for (const eng::vec3& q : polygon) sum += glm::dvec3(q);
  const eng::vec3 center = eng::vec3(sum / static_cast<double>(count));

  const eng::vec3& n = data.Blade.Normal();
  eng::vec3 left, up;
  CapAxes(n, left, up);

  if (border == 0.0) {
    glm::dvec3 turn(0.0);
    for (size_t i = 0; i < count; ++i) {
      const glm::dvec3 a = glm::dvec3(polygon[i] - center);
      const glm::dvec3 b = glm::dvec3(polygon[(i + 1) % count] - center);
      turn += glm::cross(a, b);
    }
    // A polygon turning counter-clockwise around n bounds the right half's side of the left cap.
    border = glm::dot(turn, glm::dvec3(n));
  }
  const bool reverseLeft = border > 0.0;

  CutterCorner centerLeft, centerRight;
  centerLeft.point = centerRight.point = center;
  centerLeft.normal = -n;
  centerRight.normal = n;
  centerLeft.uv = centerRight.uv = eng::vec2(0.5f);
  if (skinned)
    centerLeft.boneWeight = centerRight.boneWeight = CenterBoneWeight(data.CapBoneWeightpolygon);

  auto corner = [&](size_t i, bool isLeft) -> CutterCorner {
    return {polygon[i], isLeft ? -n : n,
            CapUV(polygon[i] - center, left, up, isLeft ? leftSquare : rightSquare),
            skinned ? data.CapBoneWeightpolygon[i] : eng::BoneWeight{}};
  };
  CutterCorner firstLeft = corner(0, true), firstRight = corner(0, false);
  CutterCorner prevLeft = firstLeft, prevRight = firstRight;
  for (size_t i = 0; i < count; ++i) {
    const size_t j = i + 1 == count ? 0 : i + 1;
    const CutterCorner nextLeft = j == 0 ? firstLeft : corner(j, true);
    const CutterCorner nextRight = j == 0 ? firstRight : corner(j, false);
    // Left: (i, j, center) or (j, i, center); right: the other way.
    data.LeftSide.AddTriangle(reverseLeft ? nextLeft : prevLeft, reverseLeft ? prevLeft : nextLeft,
                              centerLeft, false);
    data.RightSide.AddTriangle(reverseLeft ? prevRight : nextRight,
                               reverseLeft ? nextRight : prevRight, centerRight, false);
    prevLeft = nextLeft;
    prevRight = nextRight;
  }
}

uint64_t PositionHash(const eng::vec3& p) {
  uint32_t b[3];
  std::memcpy(b, &p, sizeof b);
  uint64_t h = b[0] * 0x9E3779B97F4A7C15ull;
  h ^= (h >> 29) ^ (b[1] * 0xBF58476D1CE4E5B9ull);
  h ^= (h >> 31) ^ (b[2] * 0x94D049BB133111EBull);
  return h ^ (h >> 32);
}

// Gives every cut point the id of its exact position (vector equality; -0 and +0 are one place).
uint32_t AssignPositionIds(const std::vector<eng::vec3>& points, std::vector<uint32_t>& ids) {
  const size_t count = points.size();
  size_t tableSize = 16;
  while (tableSize < 2 * count) tableSize *= 2;
  std::vector<uint32_t> table(tableSize, 0);  // id + 1, or 0 for empty
  std::vector<uint32_t> firstOf;              // id -> a cut point at that position
  firstOf.reserve(count);
  ids.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const eng::vec3 key = points[i] + eng::vec3(0.0f);  // -0 -> +0
    size_t slot = PositionHash(key) & (tableSize - 1);
    while (true) {
      const uint32_t entry = table[slot];
      if (entry == 0) {
        table[slot] = static_cast<uint32_t>(firstOf.size()) + 1;
        ids[i] = static_cast<uint32_t>(firstOf.size());
        firstOf.push_back(static_cast<uint32_t>(i));
        break;
      }
      if (points[firstOf[entry - 1]] == points[i]) {
        ids[i] = entry - 1;
        break;
      }
      slot = (slot + 1) & (tableSize - 1);
    }
  }
  return static_cast<uint32_t>(firstOf.size());
}

// Fills every polygon. Which way a polygon runs along the left half's border is voted by the
// segments it walked, each by its length.
void Capping(MeshCutData& data, bool leftSquare, bool rightSquare) {
  if (data.NewVertices.empty()) return;
  const bool skinned = data.VictimMesh.HasBoneWeight();
  LinkCapPolygons(data.NewVertices, data.CapPolygonPoints, data.CapPolygonStarts);
  const std::vector<uint32_t>& points = data.CapPolygonPoints;
  const std::vector<uint32_t>& starts = data.CapPolygonStarts;
  for (size_t p = 0; p < starts.size(); ++p) {
    const size_t first = starts[p];
    const size_t last = p + 1 < starts.size() ? starts[p + 1] : points.size();
    double border = 0.0;
    data.CapVertpolygon.clear();
    data.CapBoneWeightpolygon.clear();
    for (size_t k = first; k < last; ++k) {
      const uint32_t i = points[k];
      data.CapVertpolygon.push_back(data.NewVertices[i]);
      if (skinned) data.CapBoneWeightpolygon.push_back(data.NewBoneWeights[i]);
      // Every point after the first was reached along its own segment, from its partner's end;
      // only a polygon started at the second point of a segment begins with a jump.
      if (k == first || (k == first + 1 && (points[first] & 1u) != 0)) continue;
      const bool forward = (i & 1u) != 0;
      const double len = glm::length(data.NewVertices[i ^ 1u] - data.NewVertices[i]);
      border += forward == (data.NewSegmentForward[i >> 1] != 0) ? len : -len;
    }
    FillCap(data, border, leftSquare, rightSquare);
  }
}

}  // namespace

void LinkCapPolygons(const std::vector<eng::vec3>& cutPoints, std::vector<uint32_t>& points,
                     std::vector<uint32_t>& starts) {
  points.clear();
  starts.clear();
  const size_t count = cutPoints.size();
  if (count == 0) return;
  std::vector<uint32_t> id;
  const uint32_t ids = AssignPositionIds(cutPoints, id);

  // The cut points at each position, in index order.
  std::vector<uint32_t> first(ids + 1, 0);
  for (size_t i = 0; i < count; ++i) ++first[id[i] + 1];
  for (uint32_t k = 0; k < ids; ++k) first[k + 1] += first[k];
  std::vector<uint32_t> at(count);
  {
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (size_t i = 0; i < count; ++i) at[fill[id[i]]++] = static_cast<uint32_t>(i);
  }

  std::vector<uint8_t> tracked(ids, 0);
  const size_t paired = count & ~size_t{1};  // an odd last point belongs to no segment
  const int64_t pairs = static_cast<int64_t>(paired / 2);
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (tracked[id[i]]) continue;
    starts.push_back(static_cast<uint32_t>(points.size()));
    points.push_back(static_cast<uint32_t>(i));
    tracked[id[i]] = 1;
    // The last cut point has no successor: its polygon starts with it alone.
    if (i + 1 < count) {
      points.push_back(static_cast<uint32_t>(i + 1));
      tracked[id[i + 1]] = 1;
    }
    int64_t current = -1;  // the segment taken last; the search goes on after it
    while (true) {
      const uint32_t last = id[points.back()];
      int64_t bestKey = std::numeric_limits<int64_t>::max();
      uint32_t best = 0;
      for (uint32_t k = first[last]; k < first[last + 1]; ++k) {
        const uint32_t j = at[k];
        if (j >= paired) continue;
        const uint32_t other = j ^ 1u;
        if (tracked[id[other]]) continue;
        const int64_t pair = j >> 1;
        const int64_t key = pair > current ? pair - current : pair - current + pairs;
        if (key < bestKey) {
          bestKey = key;
          best = other;
        }
      }
      if (bestKey == std::numeric_limits<int64_t>::max()) break;
      points.push_back(best);
      tracked[id[best]] = 1;
      current = best >> 1;
    }
  }
}

void CutterMeshSide::SetTargetMesh(const CutterMesh& mesh, const CutterVictimStreams& streams,
                                   size_t maxSources) {
  ClearAll();
  _targetMesh = &mesh;
  _streams = &streams;
  _victimVertexCount = static_cast<uint32_t>(mesh.Vertices.size());
  _sources.reset(new uint32_t[maxSources]);
  _sourceCapacity = maxSources;
}

void CutterMeshSide::ClearAll() {
  _cornerCount = 0;
  _sourceCount = 0;
  _subMeshStarts.clear();
}

void CutterMeshSide::Reserve(size_t more) {
  if (_sourceCount + more <= _sourceCapacity) return;
  const size_t capacity = std::max(_sourceCount + more, _sourceCapacity * 2);
  std::unique_ptr<uint32_t[]> grown(new uint32_t[capacity]);
  std::copy(_sources.get(), _sources.get() + _sourceCount, grown.get());
  _sources = std::move(grown);
  _sourceCapacity = capacity;
}

void CutterMeshSide::GrowCorners(size_t more) {
  const size_t capacity = std::max(_cornerCount + more, _cornerCapacity * 2);
  const bool skinned = _targetMesh && _targetMesh->HasBoneWeight();
  // Cut back to the corners made so far first, so growing moves only those; the new slots are left
  // unconstructed (AddCorners constructs each).
  auto grow = [&](auto& buffer) {
    buffer.resize(std::min(buffer.size(), _cornerCount));
    buffer.resize(capacity);
  };
  grow(_cornerPoints);
  grow(_cornerNormals);
  grow(_cornerUVs);
  if (skinned) grow(_cornerWeights);
  _cornerCapacity = capacity;
}

void CutterMeshSide::AddCorners(const CutterCorner& c0, const CutterCorner& c1,
                                const CutterCorner& c2, bool reverse) {
  ReserveCorners(3);
  const CutterCorner* order[3] = {&c0, &c1, &c2};
  if (reverse) std::swap(order[0], order[2]);
  const bool skinned = _targetMesh && _targetMesh->HasBoneWeight();
  const size_t at = _cornerCount;
  // The buffers are grown without a fill (GrowCorners): each slot is constructed here, once.
  for (size_t k = 0; k < 3; ++k) {
    std::construct_at(_cornerPoints.data() + at + k, order[k]->point);
    std::construct_at(_cornerNormals.data() + at + k, order[k]->normal);
    std::construct_at(_cornerUVs.data() + at + k, order[k]->uv);
    if (skinned) std::construct_at(_cornerWeights.data() + at + k, order[k]->boneWeight);
  }
  _cornerCount = at + 3;
}

void CutterMeshSide::AddTriangle(const CutterCorner& c0, const CutterCorner& c1,
                                 const CutterCorner& c2, bool reverse) {
  Reserve(3);
  uint32_t* s = _sources.get() + _sourceCount;
  const uint32_t first = _victimVertexCount + static_cast<uint32_t>(_cornerCount);
  for (uint32_t k = 0; k < 3; ++k) s[k] = first + k;
  _sourceCount += 3;
  AddCorners(c0, c1, c2, reverse);
}

void CutterMeshSide::AddTriangle(const CutterCorner (&corners)[3], const eng::vec3& faceNormal) {
  const eng::vec3 n =
      glm::cross(corners[1].point - corners[0].point, corners[2].point - corners[0].point);
  AddTriangle(corners[0], corners[1], corners[2], glm::dot(n, faceNormal) < 0.0f);
}

namespace {

// Writes every stream of a half, its triangle list and its sub-mesh lists in one pass over its
// sources: each source is read once and each output element written once.
template <bool kSkinned>
void GatherHalf(const uint32_t* sources, const std::vector<size_t>& starts, size_t count,
                const CutterVictimStreams& victim, const eng::vec3* ownPoints,
                const eng::vec3* ownNormals, const eng::vec2* ownUVs,
                const eng::BoneWeight* ownWeights, CutterMesh& out) {
  eng::vec3* points = out.Vertices.data();
  eng::vec3* normals = out.Normals.data();
  eng::vec2* uvs = out.UVs.data();
  eng::BoneWeight* weights = kSkinned ? out.BoneWeights.data() : nullptr;
  int* triangles = out.Triangles.data();
  const uint32_t victimCount = victim.count;
  for (size_t s = 0; s < starts.size(); ++s) {
    const size_t first = starts[s];
    const size_t last = s + 1 < starts.size() ? starts[s + 1] : count;
    if (first == last) continue;
    int* sub = out._subMeshIndices[s].data() - first;
    for (size_t i = first; i < last; ++i) {
      const uint32_t from = sources[i];
      if (from < victimCount) {
        std::construct_at(points + i, victim.vertices[from]);
        std::construct_at(normals + i, victim.normals[from]);
        std::construct_at(uvs + i, victim.uvs[from]);
        if constexpr (kSkinned) std::construct_at(weights + i, victim.boneWeights[from]);
      } else {
        const uint32_t own = from - victimCount;
        std::construct_at(points + i, ownPoints[own]);
        std::construct_at(normals + i, ownNormals[own]);
        std::construct_at(uvs + i, ownUVs[own]);
        if constexpr (kSkinned) std::construct_at(weights + i, ownWeights[own]);
      }
      std::construct_at(triangles + i, static_cast<int>(i));
      std::construct_at(sub + i, static_cast<int>(i));
    }
  }
}

}  // namespace

CutterMesh CutterMeshSide::Build() const {
  CutterMesh out;
  const CutterVictimStreams& victim = *_streams;
  const size_t n = _sourceCount;
  const bool skinned = victim.boneWeights != nullptr;
  // Sized without a fill: GatherHalf writes every element.
  out.Vertices.resize(n);
  out.Normals.resize(n);
  out.UVs.resize(n);
  if (skinned) {
    out.BoneWeights.resize(n);
    out._hasBoneWeight = true;
  }
  // The triangle list is 0, 1, 2, ... and each sub-mesh's list a run of it.
  out.Triangles.resize(n);
  out._subMeshCount = static_cast<int>(_subMeshStarts.size());
  out._subMeshIndices.resize(_subMeshStarts.size());
  for (size_t s = 0; s < _subMeshStarts.size(); ++s) {
    const size_t end = s + 1 < _subMeshStarts.size() ? _subMeshStarts[s + 1] : n;
    out._subMeshIndices[s].resize(end - _subMeshStarts[s]);
  }
  if (skinned) {
    GatherHalf<true>(_sources.get(), _subMeshStarts, n, victim, _cornerPoints.data(),
                     _cornerNormals.data(), _cornerUVs.data(), _cornerWeights.data(), out);
  } else {
    GatherHalf<false>(_sources.get(), _subMeshStarts, n, victim, _cornerPoints.data(),
                      _cornerNormals.data(), _cornerUVs.data(), nullptr, out);
  }
  return out;
}

std::optional<std::array<CutterMesh, 2>> MeshCut::Cut(const CutterMesh& input,
                                                      const CutterPlane& blade) const {
  const CutterMesh& victim = input;
  const size_t vertexCount = victim.Vertices.size();
  const bool skinned = victim.HasBoneWeight();

  // A stream the mesh lacks, or has too few of, is read from zeros (a copy of what it has).
  std::vector<eng::vec3> paddedNormals;
  std::vector<eng::vec2> paddedUVs;
  std::vector<eng::BoneWeight> paddedWeights;
  auto stream = [vertexCount](const auto& have, auto& padded) {
    if (have.size() >= vertexCount) return have.data();
    padded.assign(have.begin(), have.end());
    padded.resize(vertexCount);
    return static_cast<const typename std::decay_t<decltype(have)>::value_type*>(padded.data());
  };
  CutterVictimStreams streams;
  streams.vertices = victim.Vertices.data();
  streams.normals = stream(victim.Normals, paddedNormals);
  streams.uvs = stream(victim.UVs, paddedUVs);
  streams.boneWeights = skinned ? stream(victim.BoneWeights, paddedWeights) : nullptr;
  streams.count = static_cast<uint32_t>(vertexCount);

  MeshCutData data(victim, blade);

  // Each vertex's side, once: positive distance, or the plane's own point, is left. Blocks of a
  // fixed size with no branch in them, so the compiler can run them on vector lanes.
  const eng::vec3 p = blade.Position();
  const eng::vec3 n = blade.Normal();
  std::unique_ptr<uint8_t[]> sides(new uint8_t[vertexCount + 1]);
  {
    const eng::vec3* vs = victim.Vertices.data();
    uint8_t* out = sides.get();
    auto side = [&](size_t v) {
      const float dx = vs[v].x - p.x, dy = vs[v].y - p.y, dz = vs[v].z - p.z;
      const float s = dx * n.x + dy * n.y + dz * n.z;
      return static_cast<uint8_t>((s > 0.0f) | ((dx == 0.0f) & (dy == 0.0f) & (dz == 0.0f)));
    };
    constexpr size_t kBlock = 16;
    size_t v = 0;
    for (; v + kBlock <= vertexCount; v += kBlock)
      for (size_t k = 0; k < kBlock; ++k) out[v + k] = side(v + k);
    for (; v < vertexCount; ++v) out[v] = side(v);
    out[vertexCount] = 0;  // read for a broken index (see the triangle walk), never used
  }

  size_t triangleCount = 0;
  for (int s = 0; s < victim.SubMeshCount(); ++s) triangleCount += victim.GetIndices(s).size() / 3;
  // Each side takes at most 6 corners per triangle, plus slack for the unconditional writes below.
  data.LeftSide.SetTargetMesh(victim, streams, 6 * triangleCount + 8);
  data.RightSide.SetTargetMesh(victim, streams, 6 * triangleCount + 8);

  // One pass over the triangles: whole ones are recorded by their corners, cut ones get their
  // corner slots now (in order) and are cut after the pass, when their number is known.
  std::unique_ptr<uint32_t[]> straddling(new uint32_t[3 * triangleCount + 3]);
  uint32_t straddlingCount = 0;
  const uint32_t vcount = static_cast<uint32_t>(vertexCount);
  for (int s = 0; s < victim.SubMeshCount(); ++s) {
    data.LeftSide.BeginSubMesh();
    data.RightSide.BeginSubMesh();
    const CutterVector<int>& indices = victim.GetIndices(s);
    const uint32_t* idx = reinterpret_cast<const uint32_t*>(indices.data());
    const size_t count = indices.size() / 3;
    uint32_t* const leftStart = data.LeftSide.SourcesEnd();
    uint32_t* const rightStart = data.RightSide.SourcesEnd();
    const uint32_t straddlingStart = straddlingCount;
    uint32_t* lp = leftStart;
    uint32_t* rp = rightStart;
    const uint8_t* side = sides.get();
    // A broken index drops its triangle. The walk of a sound list tests nothing per triangle: it
    // reads sides through indices clamped to the spare last entry (so a broken one reads nothing
    // out of bounds) and only notes whether any index was out of range; then the sub-mesh is walked
    // again with the test.
    auto walk = [&](auto checked) {
      uint32_t broken = 0;
      const uint32_t* ix = idx;
      for (size_t t = 0; t < count; ++t, ix += 3) {
        const uint32_t a = ix[0], b = ix[1], c = ix[2];
        if constexpr (decltype(checked)::value) {
          if (std::max(a, std::max(b, c)) >= vcount) continue;
        } else {
          broken |= static_cast<uint32_t>(a >= vcount) | static_cast<uint32_t>(b >= vcount) |
                    static_cast<uint32_t>(c >= vcount);
        }
        const unsigned code = side[std::min(a, vcount)] | (side[std::min(b, vcount)] << 1) |
                              (side[std::min(c, vcount)] << 2);
        // A whole triangle goes to one side: written to both, kept by one (no branch on the side).
        lp[0] = a, lp[1] = b, lp[2] = c;
        rp[0] = a, rp[1] = b, rp[2] = c;
        lp += 3 * static_cast<size_t>(code == 7);
        rp += 3 * static_cast<size_t>(code == 0);
        if (code - 1u < 6u) {
          const uint32_t first = vcount + 6 * straddlingCount;
          for (uint32_t k = 0; k < 6; ++k) lp[k] = rp[k] = first + k;
          lp += 6;
          rp += 6;
          uint32_t* st = straddling.get() + 3 * straddlingCount++;
          st[0] = a, st[1] = b, st[2] = c;
        }
      }
      return broken != 0;
    };
    if (walk(std::false_type{})) {
      lp = leftStart;
      rp = rightStart;
      straddlingCount = straddlingStart;
      walk(std::true_type{});
    }
    data.LeftSide.SetSourcesEnd(lp);
    data.RightSide.SetSourcesEnd(rp);
  }

  if (data.LeftSide.VertexCount() == 0 || data.RightSide.VertexCount() == 0) {
    eng::log_info("No need cutting, because all verticies are in one side.");
    return std::nullopt;
  }

  // The cut triangles: 6 new corners per side each, then caps of at most one triangle per cut
  // point.
  const size_t cutPoints = 2 * static_cast<size_t>(straddlingCount);
  for (CutterMeshSide* side : {&data.LeftSide, &data.RightSide})
    side->ReserveCorners(6 * static_cast<size_t>(straddlingCount) + 3 * cutPoints);
  data.NewVertices.reserve(cutPoints);
  if (skinned) data.NewBoneWeights.reserve(cutPoints);
  data.NewSegmentForward.reserve(straddlingCount);
  for (uint32_t k = 0; k < straddlingCount; ++k) CutFace(straddling.get() + 3 * k, streams, data);

  data.LeftSide.BeginSubMesh();
  data.RightSide.BeginSubMesh();
  data.LeftSide.Reserve(3 * cutPoints);
  data.RightSide.Reserve(3 * cutPoints);
  Capping(data, _leftNormalizedUV, _rightNormalizedUV);

  return std::array<CutterMesh, 2>{data.LeftSide.Build(), data.RightSide.Build()};
}
