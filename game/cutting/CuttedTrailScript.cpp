/*
 * Draws a trail by adding ground points to a line as the emitter moves. StartTrail makes the line,
 * attaches the emitter to its new parent and tries for a first point; the late step tries again
 * whenever the emitter is far enough from previousPointPos. EndTrail clears thisTrail, which stops
 * the late step but leaves the line in the scene.
 */
#include "game/cutting/CuttedTrailScript.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/physics/physics_world.h"
#include "engine/render/line_renderer.h"

namespace {
constexpr int kGroundLayer = 9;
constexpr int kTrailLayer = 10;
constexpr float kAhead = 0.2f;
constexpr float kRayLift = 1.0f;
constexpr float kRayLength = 10.0f;
constexpr float kAboveGround = 0.02f;
constexpr float kMaxSideOffset = 0.25f;
constexpr float kLineLifetime = 15.0f;
}  // namespace

void CuttedTrailScript::StartTrail(eng::Object* newParent) {
  if (eng::Object* tpl = cuttedTrailPrefab.get()) {
    eng::Object* line = eng::instantiate(tpl, tpl->position(), eng::from_euler(90.0f, 0.0f, 0.0f));
    line->set_layer(kTrailLayer);
    thisTrail = line->get_in_children<eng::LineRenderer>(true);
    if (eng::LineRenderer* lr = thisTrail) {
      eng::Color clear = mainColor;
      clear.a = 0.0f;
      lr->color_gradient = eng::Gradient::two_colors(clear, mainColor);
      lr->positions.clear();
    }
  }
  if (newParent) object()->set_parent(newParent);
  thisParent = newParent;
  AddPoint();
}

void CuttedTrailScript::AddPoint() {
  eng::Object* self = object();
  eng::Object* pers = persParent.get();
  // How far the emitter sits beside the runner's line (kept within the body
  // for the record; the point is dropped straight below the emitter).
  if (pers) {
    const float side = eng::clamp(pers->inverse_transform_point(self->position()).x,
                                  -kMaxSideOffset, kMaxSideOffset);
    (void)side;
  }
  const eng::vec3 forward = pers ? pers->forward() : self->forward();
  // The ray starts 1 above the emitter and is 10 long, so it finds ground down to 9 below the
  // emitter's height.
  const eng::vec3 origin = self->position() + forward * kAhead + eng::world_up * kRayLift;
  eng::RaycastHit hit;
  if (eng::physics(world()).ray_cast(origin, -eng::world_up, kRayLength, hit, 1u << kGroundLayer))
    if (eng::LineRenderer* lr = thisTrail)
      lr->positions.push_back(hit.point + eng::world_up * kAboveGround);
  // Moved on even when the ray hit nothing, so over a gap the next try waits for another
  // minInterPointDist of travel.
  previousPointPos = self->position();
}

void CuttedTrailScript::on_late_step() {
  if (!thisTrail) return;
  if (eng::distance(object()->position(), previousPointPos) > minInterPointDist) AddPoint();
}

void CuttedTrailScript::EndTrail() { thisTrail = nullptr; }

eng::Routine CuttedTrailScript::Destroy() {
  co_await eng::wait_seconds(kLineLifetime);
  if (eng::LineRenderer* lr = thisTrail) lr->object()->set_active(false);
}
