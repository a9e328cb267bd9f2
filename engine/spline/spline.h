// The path of a track segment, and of anything else that runs along a curve. A Spline reads its
// node objects (SplineNode children of "NodesParent") when rebuilt, lays a cubic Hermite curve
// through their world positions and keeps a dense table of samples with cumulative arc length.
// Everything afterwards works on that table: percent is the fraction of arc length (percent p is
// at distance p * length), so a percent from project() times length() is a distance along the
// track. Followers, positioners, projectors and the spline mesh read splines; the track rebuilds
// them while it chains its segments.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace eng {

class Object;
class SplineNode;

// A point of the curve with its frame, all in world space. forward and up are unit vectors at
// right angles (unless a caller rewrote up); right = normalize(cross(up, forward)).
struct SplineSample {
  vec3 position{0.0f};
  vec3 forward{0.0f, 0.0f, 1.0f};
  vec3 up{0.0f, 1.0f, 0.0f};
  double percent = 0.0;

  // Zero when up is zero or parallel to forward.
  vec3 right() const;
  // +Z along forward, +Y towards up (world up when up is zero).
  quat rotation() const;
};

class Spline : public Component {
  ENG_COMPONENT(Spline)
 public:
  // The object whose children are the control points; null means the child named "NodesParent".
  // Its children that carry a SplineNode count, in sibling order; others (and node children, such
  // as the end marker under the last node) are ignored.
  Ref<Object> nodes_parent;
  // Sample forwards are flattened to the horizontal before up and right are derived, so things
  // placed on the spline stay level on climbs (positions still climb).
  bool normalize_vertical = false;
  // The least number of samples per curve segment; bends get more (at most about 2 degrees of turn
  // between neighbouring samples), so the table's length stays within 1e-4 of the curve's.
  int samples_per_segment = 20;

  // Reads the nodes' world poses now and rebuilds the curve and the sample table. With no nodes
  // the table is one sample at this object's pose; with one node, one sample at the node.
  void rebuild();
  // Built at least once: by rebuild(), or on entering the scene when it has nodes by then.
  bool built() const { return built_; }
  size_t node_count() const { return node_count_; }

  // Arc length between two percents (clamped to 0..1, in either order).
  float length(double from = 0.0, double to = 1.0) const;
  // The sample at percent (clamped to 0..1), interpolated by arc length between table samples:
  // positions lerp, forward and up are normalised lerps. Before any build: this object's pose.
  SplineSample evaluate(double percent) const;
  // The same at a distance along the curve, clamped to 0..length.
  SplineSample evaluate_distance(float distance) const;
  double percent_at_distance(float d) const;
  float distance_at_percent(double p) const;
  // Percent of the point of the sample polyline closest to world_point (the first one on a tie).
  double project(const vec3& world_point) const;

  // The table. Writable: evaluation interpolates these very samples, so a rewritten up vector is
  // what evaluate returns until the next rebuild.
  std::vector<SplineSample>& samples() { return samples_; }
  const std::vector<SplineSample>& samples() const { return samples_; }
  // Distance along the curve of sample i (as built).
  double sample_distance(size_t i) const { return i < distances_.size() ? distances_[i] : 0.0; }
  // The nodes the last build used, in order.
  const std::vector<Ref<SplineNode>>& nodes() const { return nodes_; }
  // The node parent a build would read: nodes_parent, or the child named "NodesParent".
  Object* nodes_object() const;

  void fields(FieldVisitor& v) override;

 protected:
  void on_create() override;

 private:
  SplineSample pose_sample() const;

  std::vector<SplineSample> samples_;
  std::vector<double> distances_;
  std::vector<Ref<SplineNode>> nodes_;
  double length_ = 0.0;
  size_t node_count_ = 0;
  bool built_ = false;
};

}  // namespace eng
