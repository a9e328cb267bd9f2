// The three readers that put objects on splines or find them there.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/data/fields.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_positioner.h"
#include "engine/spline/spline_projector.h"

namespace eng {

namespace {

// Explicit calls should work on a spline created outside a scene or never rebuilt yet.
Spline* ready(const Ref<Spline>& s) {
  Spline* spline = s.get();
  if (spline && !spline->built()) spline->rebuild();
  return spline;
}

}  // namespace

// Without a spline the distance is stored as given, unclamped, and a later rebuild() with a spline
// brings it into range.
void SplineFollower::set_distance(float d) {
  Spline* s = ready(spline);
  if (!s) {
    distance_ = d;
    return;
  }
  // On a spline of length 40, 55 becomes 40 and -3 becomes 0.
  distance_ = std::clamp(d, 0.0f, s->length());
  place();
}

// Goes through set_distance, so percent() afterwards comes from the new sample; without a spline,
// p is dropped.
void SplineFollower::set_percent(double p) {
  Spline* s = ready(spline);
  if (!s) return;
  set_distance(s->distance_at_percent(p));
}

void SplineFollower::rebuild() {
  if (Spline* s = ready(spline)) {
    // The spline may be shorter now: 50 on a length of 30 becomes 30, and stays 30 if the spline
    // grows again.
    distance_ = std::clamp(distance_, 0.0f, s->length());
    place();
  }
}

// Callers must have checked that the spline exists. The sample is taken before the object check,
// so result() is current even without an object.
void SplineFollower::place() {
  result_ = spline->evaluate_distance(distance_);
  Object* o = object();
  if (!o) return;
  vec3 p = result_.position + result_.right() * motion_offset.x + result_.up * motion_offset.y;
  // This also discards any height that motion_offset added.
  if (!apply_position_y) p.y = o->position().y;
  if (apply_rotation)
    o->set_position_and_rotation(p, result_.rotation());
  else
    o->set_position(p);
}

void SplineFollower::fields(FieldVisitor& v) {
  v.field("spline", spline);
  v.field("motion_offset", motion_offset);
  v.field("apply_rotation", apply_rotation);
  v.field("apply_position_y", apply_position_y);
}

void SplinePositioner::rebuild() {
  if (ready(spline)) place();
}

// Unlike rebuild(), the step never builds a spline; it waits until one is built.
void SplinePositioner::on_late_step() {
  if (spline && spline->built()) place();
}

void SplinePositioner::place() {
  result_ = spline->evaluate_distance(position);
  Object* o = object();
  if (!o) return;
  // Multiplying on the right turns the object about the sample's axes; the reverse order would use
  // the world's.
  o->set_position_and_rotation(result_.position + result_.right() * motion_offset.x,
                               result_.rotation() * from_euler(rotation_offset));
}

void SplinePositioner::fields(FieldVisitor& v) {
  v.field("spline", spline);
  v.field("position", position);
  v.field("motion_offset", motion_offset);
  v.field("rotation_offset", rotation_offset);
}

void SplineProjector::rebuild() {
  if (ready(spline)) project();
}

void SplineProjector::on_late_step() {
  if (spline && spline->built()) project();
}

// Only reads the object's position; without an object the last result stays.
void SplineProjector::project() {
  if (!object()) return;
  result_ = spline->evaluate(spline->project(object()->position()));
}

void SplineProjector::fields(FieldVisitor& v) { v.field("spline", spline); }

}  // namespace eng
