/*
 * Two animation events drive the code. The first starts a timed snap: the frame update turns
 * elapsed time into snapRatio, and the late step uses that ratio to draw the trophy to the hands
 * and scale the arms. The second attaches the runner to the elevator, starts the gem rain, pays
 * the gems and ends the run. Scene links are tested before use, so a missing object skips just its
 * own step.
 */
#include "game/race/TrophyHolder.h"

#include "engine/anim/clip_player.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/obstacles/StairsScript.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"

namespace keys = StoredKeys;

namespace {

// The trophy rides a little above the hands that hold it.
constexpr float kAboveHands = 0.25f;
// Once its spin has come round to face forward (within this many degrees), it stops there.
constexpr float kSpinStopDegrees = 3.0f;
constexpr int kTrophyGems = 50;
// What the runner hands to the race controller with the trophy's finish.
constexpr int kTrophyFinishGems = 100;
// The gem rain falls harder than the race's own gravity.
const eng::vec3 kGemRainGravity{0.0f, -20.0f, 0.0f};

// Null when no stairs are registered; callers test the result.
StairsScript* Stairs() { return StairsScript::stairsScript.get(); }

}  // namespace

void TrophyHolder::fields(eng::FieldVisitor& v) {
  v.field("trophyTr", trophyTr);
  v.field("leftArmTr", leftArmTr);
  v.field("rightArmTr", rightArmTr);
  v.field("armTargetScale", armTargetScale);
  v.field("leftHandTr", leftHandTr);
  v.field("rightHandTr", rightHandTr);
  v.field("trophySnapTime", trophySnapTime);
  v.field("persScript", persScript);
}

// Returns false for a name it doesn't handle.
bool TrophyHolder::on_named_event(const eng::NamedEvent& e) {
  if (e.name == "PickUpTrophy") {
    PickUpTrophy();
  } else if (e.name == "StartElevator") {
    StartElevator();
  } else {
    return false;
  }
  return true;
}

void TrophyHolder::PickUpTrophy() {
  set_enabled(true);
  // The stairs' trophy replaces the linked one; without it, the existing link stays.
  if (StairsScript* stairs = Stairs(); stairs && stairs->trophyTr) trophyTr = stairs->trophyTr;
  trophySnapTimer = 0.0f;
  snapRatio = 0.0f;
}

void TrophyHolder::on_update() {
  // The ratio was clamped to 1 on the frame that passed the limit, so it holds there.
  if (trophySnapTimer >= trophySnapTime) return;
  trophySnapTimer += world().time().delta_time();
  // With a snap time of 0.4, a timer of 0.1 gives 0.25.
  snapRatio = trophySnapTime > 0.0f ? eng::clamp01(trophySnapTimer / trophySnapTime) : 1.0f;
}

void TrophyHolder::on_late_step() {
  eng::Object* trophy = trophyTr.get();
  eng::Object* left = leftHandTr.get();
  eng::Object* right = rightHandTr.get();
  if (trophy && left && right) {
    const eng::vec3 between =
        (left->position() + right->position()) * 0.5f + eng::world_up * kAboveHands;
    // Each step starts from the trophy's current position, so a ratio of 0.5 halves the remaining
    // gap; at 1 the trophy sits exactly between the hands.
    trophy->set_position(eng::lerp(trophy->position(), between, snapRatio));
  }
  const eng::vec3 armScale = eng::lerp(eng::vec3(1.0f), armTargetScale, snapRatio);
  for (eng::Object* arm : {leftArmTr.get(), rightArmTr.get()})
    if (arm) arm->set_local_scale(armScale);
  if (!trophy) return;
  const float heading = trophy->local_euler_angles().y;
  // Both sides of the wrap count: 2 and 358 degrees each pass, 10 does not.
  if (heading < kSpinStopDegrees || heading > 360.0f - kSpinStopDegrees) {
    if (eng::ClipPlayer* spin = trophy->get<eng::ClipPlayer>(); spin && spin->is_playing())
      spin->stop();
    // The identity rotation clears tilt as well as heading.
    trophy->set_local_rotation(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
}

void TrophyHolder::StartElevator() {
  if (!persScript) persScript = object()->get_in_parents<PersScript>(true);
  PersScript* runner = persScript.get();
  StairsScript* stairs = Stairs();

  // The runner rides the podium up.
  if (eng::Object* elevator = stairs ? stairs->elevator.get() : nullptr) {
    // The runner's parent is moved, not the runner itself, so that link stays intact.
    if (runner && runner->object()->parent()) runner->object()->parent()->set_parent(elevator);
    if (eng::ClipPlayer* lift = elevator->get<eng::ClipPlayer>()) lift->play();
  }
  // Gems rain onto the podium, which catches them.
  if (eng::Object* panel = stairs ? stairs->thisTrophyPanel.get() : nullptr) {
    eng::Object* podium = panel->find_deep("Podium");
    if (podium)
      if (eng::Collider* floor = podium->get<eng::Collider>()) floor->set_enabled(true);
    eng::Object* rain = podium ? podium->find_deep("GemRainGenerator") : nullptr;
    // The generator may sit outside the podium, so the whole panel is searched next.
    if (!rain) rain = panel->find_deep("GemRainGenerator");
    SetShown(rain, true);
  }

  eng::trace("trophy", {{"gems", kTrophyGems}});
  if (GameManager* race = GameManager::gameManager.get()) {
    // The race's tally and the stored total are separate; the same 50 goes to both.
    race->earnedGemCount += kTrophyGems;
    race->PickUp50Gems();
  }
  eng::physics(world()).set_gravity(kGemRainGravity);
  if (eng::Object* trophy = trophyTr.get()) trophy->set_parent(object());
  eng::Store& store = Prefs();
  // The saturating add holds a total near the limit at the maximum instead of wrapping.
  keys::SetGemsCount(store, eng::add_saturated(keys::GetGemsCount(store), kTrophyGems));
  if (runner) {
    // Set before Finish, so the amount is in place when the finish runs.
    runner->addedGemCount = kTrophyFinishGems;
    runner->Finish(false, false);
  }
}
