// The push: a pusher, a glove or bowling pins throw the runner as a ragdoll
// built over its skeleton at set-up. The runner is held back while it flies;
// once its body has (nearly) stopped it is put back on the track where its
// hips lie and gets up.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "game/runner/PersScript.h"
#include "game/settings/HapticManager.h"
#include "game/track/TrackParentScript.h"

namespace {

constexpr const char* kRootBone = "metarig.067";
// The ragdoll's bodies have a layer of their own; they lie on the ground.
constexpr int kRagdollLayer = 15;
constexpr uint32_t kGroundMask = 1u << 9;
// The first check waits this long; later ones follow every tenth of a second
// while the body still moves, for at most 9 checks in all.
constexpr float kFirstUnpushCheck = 0.5f;
constexpr float kNextUnpushCheck = 0.1f;
constexpr int kMaxUnpushAttempts = 9;
constexpr float kStillSpeed = 0.4f;
constexpr float kStillTurnSpeed = 2.0f;
constexpr float kShoesShare = 0.1f;
constexpr float kBlendToAnimated = 0.5f;
constexpr float kBlenderOffAfter = 1.0f;
constexpr float kGroundSearchUp = 20.0f;
constexpr float kGroundSearchLength = 25.0f;
constexpr float kLyingOnBackRevive = 0.4f;
constexpr float kReviveFallback = 1.5f;

}  // namespace

eng::Ragdoll* PersScript::RagdollOf() const {
  return dynamic_cast<eng::Ragdoll*>(ragdollBlender.get());
}

void PersScript::SetUpRagdoll() {
  // Built once over this runner's own skeleton. A cut runner's copy comes with
  // a new skeleton (and a copied component with nothing built), so its
  // ragdoll is made on its first push instead, over the bones it has then.
  if (const eng::Ragdoll* built = RagdollOf();
      built && built->size() > 0 && built->bone(0) && built->bone(0)->is_child_of(object()))
    return;
  eng::Object* rootBone = object()->find_deep(kRootBone);
  if (!rootBone) return;
  eng::Ragdoll* ragdoll = object()->get_or_add<eng::Ragdoll>();
  eng::HumanoidRagdollOptions options;
  options.layer = kRagdollLayer;
  options.parent = ragdollParentGO.get();
  if (!ragdoll->build(eng::humanoid_ragdoll(*rootBone, options))) return;
  ragdollBlender = ragdoll;
  bonesToHit.clear();
  for (size_t i = 0; i < ragdoll->size(); ++i) bonesToHit.emplace_back(ragdoll->body(i));
  ragdoll->set_enabled(false);
}

void PersScript::Pushed(const eng::vec3& pushImpulse, eng::Collider* obstacleCollider, float,
                        bool leaveSplatOnBlade) {
  if (pushedB) return;
  pushedB = true;
  if (isClone) SetUpRagdoll();
  SwitchRagdollOn();
  eng::Object* self = object();
  const eng::vec3 velocity = self->right() * pushImpulse.x + self->forward() * pushImpulse.z +
                             eng::world_up * pushImpulse.y;
  if (self->active_in_hierarchy()) start_routine(PushNextFrame(velocity));
  if (isPlayer) {
    HapticManager::HeavyHapticImpact();
    HitHaptic();
  }
  eng::Object* blade = obstacleCollider ? obstacleCollider->object() : nullptr;
  if (eng::Object* point = hitPSPoint)
    CreateSplatsOnBlade(point->position(), blade, obstacleCollider, leaveSplatOnBlade, blade);
  injuredB = true;
  unpushAttempts = 0;
  if (eng::Object* label = playerIndication) label->set_active(false);
  ThrowAccessoriesEOF();
  PlayHitSound();
  if (self->active_in_hierarchy()) start_routine(UnpushCheck(kFirstUnpushCheck));
  MakeInjuredTrace("pushed");
}

eng::Routine PersScript::PushNextFrame(eng::vec3 velocity) {
  co_await eng::next_frame();
  for (const eng::Ref<eng::Component>& c : bonesToHit)
    if (auto* body = dynamic_cast<eng::Rigidbody*>(c.get())) body->set_velocity(velocity);
  SwitchShoesOff(true, velocity * kShoesShare);
}

eng::Routine PersScript::UnpushCheck(float delay) {
  co_await eng::wait_seconds(delay);
  while (true) {
    unpushAttempts += 1;
    if (!pushedB) co_return;
    const eng::Ragdoll* ragdoll = RagdollOf();
    const bool moving = ragdoll && (ragdoll->root_speed() > kStillSpeed ||
                                    ragdoll->root_turn_speed() > kStillTurnSpeed);
    if (unpushAttempts <= kMaxUnpushAttempts && moving) {
      co_await eng::wait_seconds(kNextUnpushCheck);
      continue;
    }
    SwitchRagdollOff();
    co_return;
  }
}

void PersScript::SwitchRagdollOn() {
  if (eng::Ragdoll* ragdoll = RagdollOf()) {
    ragdoll->set_enabled(true);
    ragdoll->snap_to_pose();
    ragdoll->set_ragdoll();
    ragdoll->set_bodies_active(true);
  }
  stop_routine(ragdollOffCoroutine);
  stop_routine(reviveEndCoroutine);
  stop_routine(reviveEndFallbackCoroutine);
  if (eng::Animator* a = animator) a->set_enabled(false);
}

void PersScript::SwitchRagdollOff() {
  eng::Ragdoll* ragdoll = RagdollOf();
  if (ragdoll) {
    ragdoll->set_enabled(true);
    ragdoll->begin_blend_to_animated(kBlendToAnimated);
  }
  stop_routine(ragdollOffCoroutine);
  stop_routine(reviveEndCoroutine);
  stop_routine(reviveEndFallbackCoroutine);
  const bool active = object()->active_in_hierarchy();
  if (ragdoll && active)
    ragdollOffCoroutine = start_routine(RagdollBlenderOffAfter(kBlenderOffAfter));

  // Back on the track where the body lies.
  eng::Object* pivot = standUpPivotBone ? standUpPivotBone.get()
                                        : (spineBones.empty() ? nullptr : spineBones[0].get());
  eng::Object* root = Root();
  TrackParentScript* track =
      trackParentScript ? trackParentScript.get() : TrackParentScript::trackParentScript.get();
  eng::RaycastHit hit;
  if (pivot && root && track &&
      eng::physics(world()).ray_cast(pivot->position() + eng::world_up * kGroundSearchUp,
                                     -eng::world_up, kGroundSearchLength, hit, kGroundMask)) {
    eng::Spline* spline = hit.object() ? hit.object()->get_in_parents<eng::Spline>(true) : nullptr;
    int index = -1;
    for (size_t i = 0; spline && i < track->splineComputers.size(); ++i)
      if (track->splineComputers[i].get() == spline) index = static_cast<int>(i);
    if (index >= 0) {
      SetNewSpline(spline);
      const double percent = spline->project(pivot->position());
      thisDistance = trackLength * static_cast<float>(percent);
      float before = 0.0f;
      for (int i = 0; i < index; ++i)
        before += static_cast<size_t>(i) < track->lengths.size()
                      ? track->lengths[static_cast<size_t>(i)]
                      : track->splineComputers[static_cast<size_t>(i)]->length();
      overallDistance = before + thisDistance;
      PlaceRunner();
      previousRot = spline->evaluate(percent).rotation();
      root->set_rotation(previousRot);
    }
  }
  RecalculateNextObstacle();
  if (eng::Animator* a = animator) a->set_enabled(true);

  // Face down: the kip-up; on the back: the lying idle, up again soon.
  const bool lyingOnFront = [&] {
    if (spineBones.size() < 5 || !spineBones[1] || !spineBones[4] || !root) return false;
    const eng::vec3 body = eng::flatten(spineBones[4]->position() - spineBones[1]->position());
    return eng::angle_between(body, eng::flatten(root->forward())) > 90.0f;
  }();
  if (lyingOnFront) {
    AnimPlay("Kip Up");
  } else {
    AnimPlay("Idle_Laying");
    if (active) reviveEndCoroutine = start_routine(EndReviveAfter(kLyingOnBackRevive));
  }
  if (active) reviveEndFallbackCoroutine = start_routine(EndReviveAfter(kReviveFallback));
  eng::trace("unpush", {{"runner", persScriptIndex}});
}

eng::Routine PersScript::RagdollBlenderOffAfter(float delay) {
  co_await eng::wait_seconds(delay);
  if (eng::Ragdoll* ragdoll = RagdollOf(); ragdoll && !ragdoll->is_ragdolled())
    ragdoll->set_enabled(false);
}
