// Hits and injuries: every way an obstacle or a blade hurts a runner, and
// what the runner does when told (flags, speeds, animation, effects, marks,
// sounds and the player's pulses). The cutting itself belongs to the cutting
// system, which calls in here once it has cut; regeneration and revive are in
// PersScript_Regeneration.cpp, the ragdoll push in PersScript_Ragdoll.cpp and
// the bone work of hurt bodies in PersScript_InjuryPose.cpp.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/audio.h"
#include "engine/platform/services.h"
#include "engine/render/decal_projector.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/cutting/CuttedTrailScript.h"
#include "game/cutting/CutterTrigger.h"
#include "game/cutting/MaskCutterController.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/ObstacleDetector.h"
#include "game/runner/PersScript.h"
#include "game/settings/GameSounds.h"
#include "game/settings/HapticManager.h"

namespace keys = StoredKeys;

namespace {

// Physics layers: blades, the ground, and the marks the injuries leave.
constexpr uint32_t kBladeMask = 1u << 8;
constexpr uint32_t kGroundMask = 1u << 9;
// This is a layer index for set_layer, not a bit mask like the two constants above, which are
// meant for ray_cast. The two forms cannot be swapped.
constexpr int kMarksLayer = 10;
// Seconds between two pulses of a grinder, so about ten pulses a second.
constexpr float kRepeatGrinderHaptic = 0.1f;
constexpr float kHitShoeScale = 1.1f;
constexpr float kFrontalShoesSpeed = 10.0f;
constexpr float kMixerShoesSpeed = 5.0f;
constexpr float kDefaultShoesSpeed = 5.0f;
constexpr float kShoesInAirSpeed = 10.0f;
constexpr float kMinShoeSpin = 20.0f;
constexpr float kMaxShoeSpin = 30.0f;
// Loose shoes go away once they have landed and been seen.
constexpr float kLooseShoeLifetime = 6.0f;
constexpr int kNeedleEffectCopies = 10;
constexpr float kHitSplashFollow = 3.0f;
// The hammer: arms squashed wide, the stars well above the flattened body.
const eng::vec3 kHummeredArmScale{6.0f, 3.0f, 5.0f};
constexpr float kStunnedStarsLift = 1.7f;
constexpr float kStunnedStarsScale = 3.0f;
constexpr float kHammerMarkLift = 0.01f;
constexpr float kHammerEffectLift = 0.1f;
// The roller: its effect ahead of and above the runner; the body flattens
// from 0.2 s after the hit until its height is a fifth.
constexpr float kRollEffectAhead = 0.5f;
constexpr float kRollEffectUp = 1.5f;
constexpr float kRollFlattenDelay = 0.2f;
constexpr float kRollFlattenTarget = 0.1f;
constexpr float kRollFlattenRate = 15.0f;
constexpr float kRollFlattenDone = 0.2f;
constexpr float kTrackSplashLift = 0.03f;
// Added to the hips' local depth to get the reading the crawl compares.
constexpr float kHipsDepthBias = 0.9f;
constexpr const char* kRootBone = "metarig.067";
constexpr const char* kHideWhenHurt = "Accessories_To_Hide";
constexpr const char* kFaceProjector = "Projector_Face In Use";

// A shoe object carries its visible model as its first child.
eng::Object* ShoeModel(eng::Object* shoe) {
  // A shoe without children stands for its own model, so callers can scale, hide or copy the
  // result without caring which kind they hold. A null shoe gives null.
  if (!shoe) return nullptr;
  return shoe->child_count() > 0 ? shoe->child(0) : shoe;
}

// Plays an effect: its particle system when it has one, else a restart of its object.
void PlayEffect(eng::Object* effect) {
  if (!effect) return;
  effect->set_active(true);
  if (eng::ParticleSystem* ps = effect->get<eng::ParticleSystem>()) {
    ps->play();
    return;
  }
  // The object was switched on just above, so it has to go off first; otherwise switching it on
  // would change nothing for an effect that was already showing.
  effect->set_active(false);
  effect->set_active(true);
}

// With a particle system the object itself stays active, so EffectActive still answers true after
// a stop. Without one, stopping means hiding the object.
void StopEffect(eng::Object* effect) {
  if (!effect) return;
  if (eng::ParticleSystem* ps = effect->get<eng::ParticleSystem>())
    ps->stop();
  else
    effect->set_active(false);
}

// Tells whether the effect is switched on along with all its parents, not whether it is playing.
// The blood marks and the cut trail use this as their gate.
bool EffectActive(const eng::Ref<eng::Object>& effect) {
  return effect && effect->active_in_hierarchy();
}

void SetRendererShown(const eng::Ref<eng::Renderer>& r, bool shown) {
  if (eng::Renderer* renderer = r.get()) renderer->set_enabled(shown);
}

// A mark copied from its template on the marks layer, under `parent`.
eng::Object* CopyMark(eng::Object* prefab, const eng::vec3& position, const eng::quat& rotation,
                      eng::Object* parent) {
  if (!prefab) return nullptr;
  eng::Object* mark = eng::instantiate(prefab, position, rotation, parent);
  if (!mark) return nullptr;
  mark->set_layer(kMarksLayer);
  // The copy is switched on explicitly so that a template kept inactive still gives a visible
  // mark.
  mark->set_active(true);
  return mark;
}

}  // namespace

// ---- Small helpers ------------------------------------------------------------

eng::Object* PersScript::RootBone() const {
  return object() ? object()->find_deep(kRootBone) : nullptr;
}

// Linear search by world distance. Empty references are skipped, and of two bones at equal
// distance the earlier one in the list wins. With no usable bone the result is null, which callers
// have to check.
eng::Object* PersScript::NearestSpineBone(const eng::vec3& p) const {
  eng::Object* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const eng::Ref<eng::Object>& bone : spineBones) {
    if (!bone) continue;
    const float d = eng::distance(bone->position(), p);
    if (d < bestDistance) {
      bestDistance = d;
      best = bone.get();
    }
  }
  return best;
}

// Both readings get the same value, so their difference starts at zero. If the last reading were
// left from an earlier spell, the first frame of a crawl or dizzy walk would turn the gap between
// the two poses into speed.
void PersScript::ResetHipsReadings() {
  if (eng::Object* hips = dizzyBoneZToRead)
    thisDizzyBoneZ = lastDizzyBoneZ = hips->local_position().z + kHipsDepthBias;
}

// The stretch is measured in distance run, not time. With overallDistance at 40 and
// footPrintDistance at 15 it covers 40 to 55; a second call at 50 moves it to 50 to 65 rather than
// adding to it.
void PersScript::StartFootprintStretch() {
  leaveFootprints = true;
  footPrintStart = overallDistance;
  footPrintEnd = overallDistance + footPrintDistance;
}

void PersScript::SetShadows(bool on) {
  shadowsOn = on;
  for (const eng::Ref<eng::Renderer>& r :
       {fill_SMR, left_Hand_SMR, right_Hand_SMR, left_Leg_SMR, right_Leg_SMR})
    if (eng::Renderer* renderer = r.get()) renderer->cast_shadows = on;
}

// The projector is looked for under the fourth spine bone. With fewer bones, or no such child,
// nothing happens.
void PersScript::SetFaceProjector(bool on) {
  eng::Object* chest = spineBones.size() > 3 ? spineBones[3].get() : nullptr;
  if (eng::Object* projector = chest ? chest->find_child(kFaceProjector) : nullptr)
    projector->set_active(on);
}

// Leaves a trace record only and changes no game state. One blow can leave several: the first
// hammer blow records "dizzy" from inside Dizzy and then "hummered".
void PersScript::MakeInjuredTrace(const char* kind) {
  eng::trace("injury", {{"runner", persScriptIndex}, {"kind", kind}});
}

// The race's star panel shows what a clean run would earn; the first injury
// of a hurt spell takes its last star away.
void PersScript::TakeRaceStar() {
  GameManager* race = gameManager ? gameManager.get() : GameManager::gameManager.get();
  if (!race) return;
  if (eng::Object* panel = race->starsPanelGO.get()) {
    // Walks from the last child to the first and stops at the first star still lit. With three
    // stars of which the third is already off, index 2 is passed over and index 1 goes dark.
    // Testing i before lowering it keeps the unsigned index from wrapping on an empty panel.
    for (size_t i = panel->child_count(); i-- > 0;) {
      eng::Object* star = panel->child(i);
      if (star && star->active_self()) {
        star->set_active(false);
        break;
      }
    }
  }
  race->NearMissForceOff();
}

// ---- Haptics (the player's runner only) -------------------------------------
// The tuned strengths are read at every pulse, so a change in the developer list is felt at once.

void PersScript::HitHaptic() {
  if (!isPlayer) return;
  const eng::Store& store = Prefs();
  // Intensity is stored in hundredths: a stored 80 is passed on as 0.8.
  HapticManager::HapticImpact(static_cast<float>(keys::GetHitHapticIntensity(store)) / 100.0f,
                              keys::GetHitHapticSharpness(store));
}

void PersScript::SliceHaptic() {
  if (!isPlayer) return;
  const eng::Store& store = Prefs();
  HapticManager::HapticImpact(static_cast<float>(keys::GetSliceHapticIntensity(store)) / 100.0f,
                              keys::GetSliceHapticSharpness(store));
}

void PersScript::SawHaptic() {
  if (!isPlayer) return;
  const eng::Store& store = Prefs();
  HapticManager::ContinuousHaptic(static_cast<float>(keys::GetSawHapticIntensity(store)) / 100.0f,
                                  static_cast<float>(keys::GetSawHapticSharpness(store)) / 100.0f,
                                  keys::GetSawHapticDuration(store));
}

void PersScript::StartGrinderHaptic() {
  if (!isPlayer) return;
  // The running pulse loop is stopped before a new one starts, so repeated calls do not stack
  // loops. The sound is handled differently: a voice that is already playing is kept, with 0
  // meaning that there is none.
  stop_routine(hapticCoroutine);
  if (object()->active_in_hierarchy())
    hapticCoroutine = start_routine(GrinderHapticRepeat(kRepeatGrinderHaptic));
  // The spinner and brusk grinders play their own sound.
  if (!spinnerGrinderB && !bruskGrinderB && grinderVoice == 0)
    grinderVoice = GameSounds::Play("saw_loop", 1.0f, true).value;
}

// Has no end of its own; StopGrinderHaptic has to stop it through hapticCoroutine. The wait comes
// first, so the first pulse is felt one interval after the start.
eng::Routine PersScript::GrinderHapticRepeat(float delay) {
  while (true) {
    co_await eng::wait_seconds(delay);
    HapticManager::SoftHapticImpact();
  }
}

// Needs no player check, because StartGrinderHaptic starts neither pulses nor a voice for other
// runners. Setting the voice back to 0 is what lets the next start play the loop again.
void PersScript::StopGrinderHaptic() {
  stop_routine(hapticCoroutine);
  if (grinderVoice != 0) {
    eng::services().audio->stop(eng::VoiceId{grinderVoice});
    grinderVoice = 0;
  }
}

// ---- Sounds (heard from the player's runner only) ----------------------------

void PersScript::PlaySliceSound() {
  if (isPlayer) GameSounds::PlaySliceSound();
}

void PersScript::PlaySquashSound() {
  if (isPlayer) GameSounds::PlaySquashSound();
}

void PersScript::PlayHitSound() {
  if (isPlayer) GameSounds::PlayHitSound();
}

// ---- Per-frame work of an injured runner --------------------------------------

void PersScript::CountDownPlannedCuts() {
  if (plannedCutsDelays.empty()) return;
  const float dt = world().time().delta_time();
  for (size_t i = 0; i < plannedCutsDelays.size();) {
    plannedCutsDelays[i] -= dt;
    // A cut falls due once its delay drops below zero, so a delay of exactly zero waits one more
    // frame. With 0.05 s and frames of 0.02 s the values go 0.03, 0.01, -0.01, and the cut comes
    // on the third frame.
    if (plannedCutsDelays[i] >= 0.0f) {
      ++i;
      continue;
    }
    // The trigger is taken out and both entries erased before the cut runs. If EndFrameCutM plans
    // another cut, the lists are then already consistent and no erase follows that could hit the
    // wrong entry. The index is not advanced here, since the next entry has slid into this place.
    eng::Ref<CutterTrigger> trigger =
        i < plannedCutterTriggers.size() ? plannedCutterTriggers[i] : nullptr;
    plannedCutsDelays.erase(plannedCutsDelays.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < plannedCutterTriggers.size())
      plannedCutterTriggers.erase(plannedCutterTriggers.begin() + static_cast<std::ptrdiff_t>(i));
    if (CutterTrigger* t = trigger.get()) t->EndFrameCutM(this);
  }
}

bool PersScript::HasPlannedCuts() const { return !plannedCutsDelays.empty(); }

// The two lists are parallel: a trigger and its delay share an index, so they have to be added and
// removed together.
void PersScript::PlanCut(CutterTrigger* cutterTrigger, float delay) {
  plannedCutterTriggers.emplace_back(cutterTrigger);
  plannedCutsDelays.push_back(delay);
}

void PersScript::HopCurve() {
  // The timer runs on past the end of the hop, but the clamp holds the curve at its last value.
  // With a jumpTime of 0.5, a timer of 0.25 reads the curve at 0.5; a jumpTime of zero reads its
  // end at once. The local position is replaced, not added to, so any sideways offset is lost.
  jumpTimer += world().time().delta_time();
  const float t = jumpTime > 0.0f ? eng::clamp01(jumpTimer / jumpTime) : 1.0f;
  object()->set_local_position(eng::world_up * (jumpCurve.evaluate(t) * jumpHeight));
}

void PersScript::InjuredSpeeds() {
  const float dt = world().time().delta_time();
  injuredTimer += dt;
  // The first matching branch wins, so dizziness outranks the crawl, the crawl outranks the half
  // body, and the lurch of a hit comes last. The first three need the pointer held; without it a
  // runner that also has hitB set falls through to the lurch. When no branch matches, thisSpeed
  // stays as it was.
  if (dizzyB && mouseHolded) {
    // The hips' reading swings the speed around the base. With a base of 2, a factor of 10 and a
    // difference of -0.05 the result is 1.5. This branch leaves lastDizzyBoneZ alone, so the
    // difference is taken against a fixed reading rather than the last frame's, unlike in the
    // crawl below.
    thisSpeed = swimB ? dizzySwimSpeed
                      : dizzyBaseSpeed +
                            std::max(-1000.0f, thisDizzyBoneZ - lastDizzyBoneZ) * dizzyAnimationK;
  } else if (crowlB && mouseHolded && !jumpOverB) {
    // A displacement for this frame: Movements caps it per frame.
    thisSpeed = std::max(0.0f, thisDizzyBoneZ - lastDizzyBoneZ) * crowlAnimationK;
    // Moving the last reading on makes each frame count only new motion of the hips. With a factor
    // of 2, readings of 0.10, 0.14, 0.11 and 0.13 give 0.08, then 0 for the backward swing, then
    // 0.04. Without this line the same reach would be paid out again every frame.
    lastDizzyBoneZ = thisDizzyBoneZ;
  } else if (halfB && mouseHolded) {
    // Scales the value already in thisSpeed, so that value has to be worked out afresh each frame
    // before this runs. Otherwise a factor of 0.5 would take 4 to 2, then to 1.
    thisSpeed *= halfAnimationK;
  } else if (hitB) {
    // injuredTimer was zeroed by MakeInjured, so the curve plays from its start with each new hit.
    // A hitTime of zero reads the end of the curve. hitMaxSpeed scales the result, which is why
    // FrontalHit can cancel the lurch by setting it to zero.
    const float t = hitTime > 0.0f ? eng::clamp01(injuredTimer / hitTime) : 1.0f;
    // The splash trails the hit point instead of sticking to it: at 60 frames a second it closes a
    // twentieth of the remaining gap per frame.
    if (eng::Object* splash = bladeSplashPS; splash && hitPSPoint)
      splash->set_position(eng::lerp(splash->position(), hitPSPoint->position(),
                                     eng::clamp01(kHitSplashFollow * dt)));
    thisSpeed = hitCurve.evaluate(t) * hitMaxSpeed;
  }
}

// ---- The injured state ----------------------------------------------------------

void PersScript::MakeInjured() {
  JumpObstacleFailCount += 1;
  // A wait started by an earlier injury is not stopped here. Each new one carries a higher serial,
  // which is what tells the waits apart.
  if (object()->active_in_hierarchy())
    injuredCoroutine = start_routine(ReviveWait(++reviveWaitSerial));
  ignoreCheckPoint = false;
  // The cutter is switched off and also forgotten, so a later ForceGrinderCut finds no blade to
  // switch on unless a new one has been set.
  if (eng::Object* blade = grinderCutter) {
    blade->set_active(false);
    grinderCutter = nullptr;
  }
  AnimBool("InjuredB", true);
  if (monkeyBarsB) AnimFloat("MonkeyBarSpeed", monkeyBarAnimSpeed * 0.25f);
  // This has to be asked before injuredB is set below. A second injury in the same spell then
  // finds the flag up and costs no further star.
  if (isPlayer && !injuredB) TakeRaceStar();
  StopNearMiss();
  regenerationB = true;
  SwitchNearMissOff();
  injuredB = true;
  superIdleB = false;
  injuredTimer = 0.0f;
}

// With a delay the body idles first and the crawl animation follows from CrowlAfterDelay, but
// crowlB is set at once, so InjuredSpeeds already treats the runner as crawling. makeInjured is
// false when the injury has been counted before, as in CrowlAfterHit.
void PersScript::Crowl(float delay, bool makeJump, bool makeInjured) {
  targetSpeed = 0.0f;
  if (delay > 0.0f) {
    AnimPlay("Idle");
    AnimBool("CrowlB", false);
    if (object()->active_in_hierarchy()) start_routine(CrowlAfterDelay(delay));
  } else {
    AnimBool("CrowlB", true);
  }
  // Only arms the hop; HopCurve plays it from these three values.
  if (makeJump) {
    jumpTimer = 0.0f;
    jumpTime = crowlJumpTime;
    jumpHeight = crowlJumpHeight;
  }
  if (makeInjured) MakeInjured();
  ResetHipsReadings();
  crowlB = true;
  MakeInjuredTrace("crowl");
}

eng::Routine PersScript::CrowlAfterDelay(float delay) {
  co_await eng::wait_seconds(delay);
  eng::log_info("Crowl Delayed");
  AnimBool("CrowlB", true);
}

// Turns the lurch of a hit into a crawl. Hit and FrontalHit have already run MakeInjured, so it is
// not run again, which would count a second failure and start another revive wait. Clearing hitB
// ends the lurch branch in InjuredSpeeds.
void PersScript::CrowlAfterHit() {
  if (eng::Object* point = hitPSPoint) SetCuttedTrail(point->position(), true);
  hitB = false;
  Crowl(0.0f, false, false);
}

// The speed passed in does not become the target speed, which goes to zero. It is the peak of the
// lurch that hitCurve shapes over hitTime. A sliding runner ignores the hit altogether.
void PersScript::Hit(float newTargetSpeed, eng::Collider* obstacleCollider) {
  if (slideB) return;
  targetSpeed = 0.0f;
  hitMaxSpeed = newTargetSpeed;
  for (const eng::Ref<eng::Object>& shoe : shoes)
    if (eng::Object* model = ShoeModel(shoe)) model->set_local_scale(eng::vec3(kHitShoeScale));
  // Moves one blow from the slices to the kicks, leaving their sum unchanged.
  slicesCount -= 1;
  kicksCount += 1;
  eng::Object* blade = obstacleCollider ? obstacleCollider->object() : nullptr;
  if (eng::Object* point = hitPSPoint)
    CreateSplatsOnBlade(point->position(), blade, obstacleCollider, true, blade);
  AnimPlay("Idle");
  AnimTrigger("HitFromBehind");
  ThrowAccessoriesEOF();
  MakeInjured();
  PlayHitSound();
  hitB = true;
  MakeInjuredTrace("hit");
}

// An already injured runner is left alone, whereas Hit goes through again on an injured one. This
// guard also keeps the two counters from being shifted twice for one spell.
void PersScript::FrontalHit(eng::Collider* obstacleCollider) {
  if (injuredB) return;
  targetSpeed = 0.0f;
  // A frontal hit stops the runner where it is; a lurch left from an earlier
  // hit from behind must not carry it into the obstacle.
  hitMaxSpeed = 0.0f;
  if (obstacleCollider)
    if (eng::Object* point = hitPSPoint)
      CreateSplatsOnBlade(point->position(), obstacleCollider->object(), obstacleCollider, true,
                          obstacleCollider->object());
  slicesCount -= 1;
  kicksCount += 1;
  SwitchShoesOff(true, kFrontalShoesSpeed);
  AnimPlay("Idle");
  AnimTrigger("FrontalHit");
  ThrowAccessoriesEOF();
  MakeInjured();
  PlayHitSound();
  hitB = true;
  MakeInjuredTrace("frontalHit");
}

void PersScript::Dizzy(bool) {
  // superIdleB has to be read before MakeInjured, which clears it.
  if (superIdleB) AnimPlay("Idle");
  AnimBool("DizzyB", true);
  targetSpeed = 0.0f;
  SwitchShoesOn();
  StartFootprintStretch();
  MakeInjured();
  mixerB = false;
  // The readings are levelled before dizzyB goes up, so the first dizzy frame starts from the base
  // speed.
  ResetHipsReadings();
  dizzyB = true;
  MakeInjuredTrace("dizzy");
}

// Unlike the other injuries here that set a target speed, this one keeps the runner moving, at
// halfSpeed. The left leg and hand are hidden by their renderers, with the objects left active.
void PersScript::Half() {
  AnimBool("HalfB", true);
  targetSpeed = halfSpeed;
  MakeInjured();
  SetRendererShown(left_Leg_SMR, false);
  SetRendererShown(left_Hand_SMR, false);
  halfB = true;
  MakeInjuredTrace("half");
}

void PersScript::HangedInjury(const eng::vec3& injuryPoint) {
  MakeInjured();
  StartDrip(injuryPoint);
  if (ropedB) ropedInjuryB = true;
  MakeInjuredTrace("hanged");
}

void PersScript::StartDrip(const eng::vec3& dripPoint) {
  eng::Object* holder = dripHolder;
  if (!holder) return;
  holder->set_position(dripPoint);
  if (eng::Object* bone = NearestSpineBone(dripPoint)) {
    holder->set_parent(bone);
    // Only the height along the bone is kept, which moves the drip from the wound's surface onto
    // the bone's axis: a local (0.1, 0.3, -0.05) becomes (0, 0.3, 0).
    const eng::vec3 local = holder->local_position();
    holder->set_local_position(eng::vec3(0.0f, local.y, 0.0f));
  }
  PlayEffect(dripPS);
}

void PersScript::Hummered(eng::Object* hummersTr, eng::Collider* hummerCollider) {
  eng::Object* chest = spineBones.size() > 3 ? spineBones[3].get() : nullptr;
  // The squashing, the stars and the dizzy spell happen on the first blow only. Later blows still
  // give the pulse, the blood, the effect and a new mark on the ground. Repeating the first part
  // would also overwrite the saved arm positions and count another injury.
  if (!hummeredB) {
    hummeredB = true;
    // The regeneration clips are stopped before the scales are written, since a clip still playing
    // on these bones could overwrite them.
    for (const eng::Ref<eng::Component>& anim :
         {upperBodyRegenerationAnim, lowerBodyRegenerationAnim})
      if (auto* player = dynamic_cast<eng::ClipPlayer*>(anim.get())) player->stop();
    for (size_t i = 0; i < spineBones.size() && i < hummeredBodyScales.size(); ++i)
      if (eng::Object* bone = spineBones[i]) bone->set_local_scale(hummeredBodyScales[i]);
    for (const eng::Ref<eng::Object>& thigh : thighBones)
      if (eng::Object* bone = thigh) bone->set_local_scale(legsHummeredScale);
    for (size_t i = 0; i < armBones.size(); ++i)
      if (eng::Object* bone = armBones[i]) {
        if (i < hummeredArmRestX.size()) hummeredArmRestX[i] = bone->local_position().x;
        bone->set_local_scale(kHummeredArmScale);
      }
    if (chest) {
      SetStunnedStars(chest->position(), chest, eng::vec3(0.0f, kStunnedStarsLift, 0.0f));
      if (eng::Object* stars = stunnedStars) stars->set_local_scale(eng::vec3(kStunnedStarsScale));
    }
    Dizzy(true);
    for (size_t i = 1; i < spineBones.size() && i <= 4; ++i)
      if (eng::Object* bone = spineBones[i])
        if (eng::Object* hide = bone->find_child(kHideWhenHurt)) hide->set_active(false);
    SetFaceProjector(false);
  }

  // The blow is heard only when its pulse was due: two blows in a row sound once.
  if (isPlayer && HapticManager::HeavyHapticImpact()) PlayHitSound();
  // This direction serves one burst: CreateSplatsOnBlade uses it in place of the blade's own and
  // then zeroes it. It has to be set again before each blow.
  bladePSDirection = eng::world_up;
  if (chest) CreateSplatsOnBlade(chest->position(), hummersTr, hummerCollider, false, hummersTr);
  if (eng::Object* root = Root()) {
    eng::RaycastHit hit;
    // The ray starts one unit above the root and is two long, so it finds ground from one unit
    // above to one unit below the runner. When it misses, there is neither effect nor mark.
    if (eng::physics(world()).ray_cast(root->position() + eng::world_up, -eng::world_up, 2.0f, hit,
                                       kGroundMask)) {
      if (eng::Object* effect = hummeredPS) {
        effect->set_position(hit.point + eng::world_up * kHammerEffectLift);
        PlayEffect(effect);
      }
      CopyMark(hammerMarkPrefab, hit.point + eng::world_up * kHammerMarkLift, root->rotation(),
               nullptr);
    }
  }
  MakeInjuredTrace("hummered");
}

void PersScript::Roll(float) {
  if (rollB) return;
  AnimPlay("Idle");
  rollB = true;
  AnimBool("Roll", true);
  targetSpeed = 0.0f;
  ThrowAccessoriesEOF();
  SetShadows(false);
  MakeInjured();
  PlayHitSound();
  HitHaptic();
  if (ObstacleDetector* detector = Detector) detector->SwitchDetectorToRoll();
  if (eng::Object* root = Root())
    if (eng::Object* effect = rollPivotEffect) {
      effect->set_position(root->position() + root->forward() * kRollEffectAhead +
                           eng::world_up * kRollEffectUp);
      effect->set_rotation(root->rotation());
      PlayEffect(effect);
    }
  // The height is saved before flattening begins. The rollB guard at the top matters here too: a
  // second pass would record an already flattened bone as the normal one.
  if (eng::Object* rootBone = RootBone()) rollRootBoneScale = rootBone->local_scale();
  stop_routine(rollFlattenCoroutine);
  if (object()->active_in_hierarchy()) rollFlattenCoroutine = start_routine(RollFlatten());
  MakeInjuredTrace("roll");
}

eng::Routine PersScript::RollFlatten() {
  co_await eng::wait_seconds(kRollFlattenDelay);
  // Clearing rollB ends the flattening on the next frame. The bone is looked up again on each
  // pass, so the routine ends quietly if it has gone.
  while (rollB) {
    eng::Object* rootBone = RootBone();
    if (!rootBone) co_return;
    eng::vec3 scale = rootBone->local_scale();
    scale.y = eng::lerp(scale.y, kRollFlattenTarget,
                        eng::clamp01(kRollFlattenRate * world().time().delta_time()));
    rootBone->set_local_scale(scale);
    if (scale.y <= kRollFlattenDone) co_return;
    co_await eng::next_frame();
  }
}

// Only hides the body and throws the shoes: it does not run MakeInjured or touch the speeds. Dizzy
// is what counts the injury and clears mixerB.
void PersScript::Mixer() {
  mixerB = true;
  SwitchShoesOff(true, kMixerShoesSpeed);
  SetRendererShown(fill_SMR, false);
  MakeInjuredTrace("mixer");
}

void PersScript::StopMixer() {
  // Undoes the bend, the missing shoes and the hidden body but leaves mixerB as it is.
  SetBendRatio(0.0f);
  SwitchShoesOn();
  SetRendererShown(fill_SMR, true);
}

// ---- Needles --------------------------------------------------------------------

void PersScript::PrepareNeedleEffects() {
  eng::Object* source = needledPS;
  // The flag makes this a one-time job, so NeedleHit can call it on every hit. It is set only once
  // a source exists, which lets a runner without one try again later.
  if (needleEffectsPrepared || !source) return;
  needleEffectsPrepared = true;
  source->set_active(false);
  needledPSs.clear();
  needledPSRotations.clear();
  // The source itself is the first entry, so ten successful copies make a pool of eleven.
  needledPSs.emplace_back(source);
  needledPSRotations.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
  const std::string base = source->name();
  for (int i = 0; i < kNeedleEffectCopies; ++i) {
    eng::Object* copy = eng::instantiate(source, source->parent());
    if (!copy) continue;
    copy->set_layer(kMarksLayer);
    copy->set_name(base + " (" + std::to_string(i) + ")");
    needledPSs.emplace_back(copy);
    needledPSRotations.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
  }
}

void PersScript::on_collision_enter(const eng::Collision& collision) {
  if (eng::Object* o = collision.object(); o && o->compare_tag("Needle"))
    NeedleHit(collision.collider,
              collision.contacts.empty() ? o->position() : collision.contacts[0].point);
}

// Leaving a needle counts like touching it, so one that enters and then leaves runs NeedleHit
// twice and can take two effects from the pool.
void PersScript::on_collision_exit(const eng::Collision& collision) {
  if (eng::Object* o = collision.object(); o && o->compare_tag("Needle"))
    NeedleHit(collision.collider,
              collision.contacts.empty() ? o->position() : collision.contacts[0].point);
}

void PersScript::NeedleHit(eng::Collider* needle, const eng::vec3& p) {
  if (isPlayer) HapticManager::LightHapticImpact();
  PrepareNeedleEffects();
  needleHitSerial += 1;
  eng::Object* bone = NearestSpineBone(p);
  // The collider sits on a child and its parent is the whole arrow. That is what gets attached to
  // the bone, and it is why child(0) below can count on at least one child.
  eng::Object* arrow = needle && needle->object() ? needle->object()->parent() : nullptr;
  if (parentArrow && bone && arrow) {
    arrow->set_parent(bone);
    if (eng::Object* first = arrow->child(0)) first->set_active(false);
    parentedArrows.emplace_back(arrow);
  }
  if (needledPSs.empty()) return;

  if (thisNeedledPSIndex < 0 || static_cast<size_t>(thisNeedledPSIndex) >= needledPSs.size())
    thisNeedledPSIndex = 0;
  const size_t i = static_cast<size_t>(thisNeedledPSIndex);
  eng::Ref<eng::Object> effect = needledPSs[i];
  // An effect leaves the pool while it works, so a following needle cannot pull it away from its
  // wound.
  needledPSs.erase(needledPSs.begin() + static_cast<std::ptrdiff_t>(i));
  if (eng::Object* e = effect.get()) {
    PlayEffect(e);
    workingNeedledPSs.push_back(effect);
    if (bone) {
      e->set_parent(bone);
      e->set_position(p);
      // Pointing away from the bone's axis, out of the body.
      const eng::vec3 axisPoint = bone->position() + eng::project(p - bone->position(), bone->up());
      // Subtracting the point on the bone's axis leaves the sideways part. For a bone at the
      // origin pointing up and a hit at (0.2, 0.5, 0), the axis point is (0, 0.5, 0) and the
      // direction (1, 0, 0). A hit right on the axis gives zero, and the effect then keeps its
      // rotation.
      const eng::vec3 out = eng::normalize_safe(p - axisPoint);
      if (eng::magnitude(out) > 0.0f) e->set_rotation(eng::look_rotation(out, bone->up()));
    }
    needledPSRotations.push_back(e->local_rotation());
  }
  // The index is not advanced, because the erase moved the next effect into its place. It wraps
  // only when the last entry was taken: index 10 of eleven becomes 0, as ten remain.
  if (static_cast<size_t>(thisNeedledPSIndex) >= needledPSs.size()) thisNeedledPSIndex = 0;
  needledB = true;
  if (!dizzyB) {
    // Set after the dizzy spell, whose injury clears it.
    Dizzy(false);
    ignoreCheckPoint = true;
  }
  MakeInjuredTrace("needled");
}

void PersScript::ShootDephtStart() {
  needledB = true;
  if (isPlayer) HapticManager::LightHapticImpact();
  Dizzy(false);
  eng::log_info("ShootDe");
  MakeInjuredTrace("needled");
}

// ---- Grinders -------------------------------------------------------------------

void PersScript::StopToGrind(eng::Object* bladeTransform) {
  // The materials are updated even when there is no mask cutter or blade to hand over.
  UpdateMaterials(true);
  MaskCutterController* mask = maskCutter;
  if (!mask || !bladeTransform) return;
  mask->stateHandler = bladeTransform->get_in_parents<ObstacleStateHandler>(true);
  mask->CurrentGrindObstacle = bladeTransform->get_in_parents<ObstacleScript>(true);
  mask->VerticalGrindBladeTransform = bladeTransform;
}

void PersScript::ForceGrinderCut() {
  spinnerGrinderB = false;
  bruskGrinderB = false;
  StopGrinderHaptic();
  StopEffect(grinderPS_1);
  StopEffect(grinderPS_2);
  // The counterpart of MakeInjured, which switches this blade off and drops it. It therefore has
  // to run before the injury is made, while the reference still stands.
  if (eng::Object* blade = grinderCutter) blade->set_active(true);
  UpdateMaterials(true);
}

// ---- Stunned stars, cut trail, blood marks ------------------------------------

void PersScript::SetStunnedStars(const eng::vec3& newPos, eng::Object* starsNewParent,
                                 const eng::vec3& localDrag) {
  eng::Object* stars = stunnedStars;
  if (!stars) return;
  // Parent, then world position, then offset: localDrag is added in the new parent's space, so it
  // follows the parent's tilt and scale rather than pointing straight up in the world.
  stars->set_parent(starsNewParent);
  stars->set_position(newPos);
  stars->set_local_position(stars->local_position() + localDrag);
  stars->set_active(true);
}

void PersScript::SetCuttedTrail(const eng::vec3& newPos, bool parentToBone) {
  if (!object()->active_in_hierarchy()) return;
  // A position that is not a number is refused here, before it could reach the trail object's
  // transform.
  if (std::isnan(newPos.x) || std::isnan(newPos.y) || std::isnan(newPos.z)) return;
  start_routine(CuttedTrailAtEndOfFrame(newPos, parentToBone));
}

void PersScript::SetCuttedTrail(float delay, eng::Object* positionTr, bool parentToBone) {
  if (!object()->active_in_hierarchy()) return;
  start_routine(CuttedTrailAfter(delay, positionTr, parentToBone));
}

eng::Routine PersScript::CuttedTrailAfter(float delay, eng::Ref<eng::Object> positionTr,
                                          bool parentToBone) {
  co_await eng::wait_seconds(delay);
  // The position is read after the delay, so the trail starts where the target has moved to. If
  // the target was destroyed in the meantime, no trail is made.
  if (eng::Object* tr = positionTr.get()) SetCuttedTrail(tr->position(), parentToBone);
}

eng::Routine PersScript::CuttedTrailAtEndOfFrame(eng::vec3 newPos, bool parentToBone) {
  co_await eng::end_of_frame();
  // Checked after the wait, so the state at the end of the frame decides, not the one at the time
  // of the call.
  if (!EffectActive(bladeSplashPS)) co_return;
  eng::Object* trailObject = cuttedTrailScript;
  CuttedTrailScript* trail = trailObject ? trailObject->get<CuttedTrailScript>() : nullptr;
  if (!trail) co_return;
  trail->persParent = Root();
  eng::Object* parent = parentToBone ? NearestSpineBone(newPos) : Root();
  if (parent) trailObject->set_parent(parent);
  trailObject->set_position(newPos);
  trail->StartTrail(thisTrackPart);
}

void PersScript::EndCuttedTrail() {
  eng::Object* trailObject = cuttedTrailScript;
  if (CuttedTrailScript* trail = trailObject ? trailObject->get<CuttedTrailScript>() : nullptr)
    trail->EndTrail();
}

void PersScript::CreateSplatsOnBlade(const eng::vec3& newPos, eng::Object* cutterTr,
                                     eng::Collider* cutterCollider, bool leaveSplatOnBlade,
                                     eng::Object* newProjectorParent) {
  eng::Object* splash = bladeSplashPS;
  // The splash effect gates all three steps: with it hidden, neither the blade nor the track is
  // marked.
  if (!EffectActive(bladeSplashPS)) return;
  eng::PhysicsWorld& physics = eng::physics(world());

  // 1. One mark on the blade's upper side, where a ray finds its surface.
  if (leaveSplatOnBlade && cutterTr) {
    const eng::vec3 bladeUp = cutterTr->up();
    const float s = 1.0f;
    eng::vec3 point = cutterCollider ? cutterCollider->closest_point(newPos) : newPos;
    eng::vec3 facing = bladeUp * s;
    eng::RaycastHit hit;
    // The ray starts two units above the hit along the blade's up and runs ten units down,
    // reaching eight below it. A hit replaces both the point and the facing, the latter turned
    // into the surface. On a miss the collider's closest point stands.
    if (physics.ray_cast(newPos + bladeUp * 2.0f * s, -bladeUp * s, 10.0f, hit, kBladeMask)) {
      point = hit.point;
      facing = -hit.normal;
    }
    if (eng::Object* mark =
            CopyMark(projectorPrefab, point, eng::look_rotation(facing, cutterTr->forward()),
                     newProjectorParent)) {
      if (eng::DecalProjector* decal = mark->get<eng::DecalProjector>()) decal->color = maskColor;
      if (eng::Renderer* r = mark->get_in_children<eng::Renderer>())
        if (eng::Material* m = r->material(0)) m->set_color("_MidColor", maskColor);
    }
  }

  // 2. The blood burst off the blade.
  splash->set_position(newPos);
  // A direction set beforehand wins and is spent. Otherwise the blade's forward is used, turned
  // round if the blade is moving that way: forward (0, 0, 1) with velocity (0, 0, 3) gives a dot
  // product of 3, so the blood flies towards (0, 0, -1), against the motion.
  eng::vec3 direction = bladePSDirection;
  if (eng::magnitude(direction) > 0.0f) {
    bladePSDirection = eng::vec3(0.0f);
  } else if (cutterTr) {
    direction = cutterTr->forward();
    const eng::Rigidbody* body = cutterTr->get_in_parents<eng::Rigidbody>();
    if (body && eng::dot(body->velocity(), direction) > 0.0f) direction = -direction;
  }
  if (eng::magnitude(direction) > 0.0f) splash->set_rotation(eng::look_rotation(direction));
  PlayEffect(splash);

  // 3. A splash on the track under the runner.
  eng::Object* root = Root();
  if (!root || !splashSpritePrefab) return;
  eng::RaycastHit ground;
  if (!physics.ray_cast(root->position() + eng::world_up, -eng::world_up, 2.0f, ground,
                        kGroundMask))
    return;
  eng::Random& random = eng::shared_random();
  const float yaw = static_cast<float>(random.range_int(-360, 360));
  // The pitch of 90 degrees lays the sprite flat, and the random yaw keeps neighbouring splashes
  // from looking alike. As a child of the track part, the mark moves and goes away with it.
  eng::Object* mark = CopyMark(splashSpritePrefab, ground.point + eng::world_up * kTrackSplashLift,
                               eng::from_euler(90.0f, yaw, 0.0f), thisTrackPart);
  if (mark)
    if (eng::SpriteRenderer* sprite = mark->get_in_children<eng::SpriteRenderer>())
      sprite->color = sprite->color.with_alpha(random.range_float(0.3f, 0.4f));
}

void PersScript::InstantiateSplatSimple(const eng::vec3& persPos, eng::Object* cutterTr,
                                        eng::Collider* cutterCollider) {
  if (!cutterCollider || !cutterTr) return;
  const eng::vec3 point = cutterCollider->closest_point(persPos);
  const eng::vec3 facing = eng::normalize_safe(point - persPos);
  const eng::quat rotation =
      eng::magnitude(facing) > 0.0f ? eng::look_rotation(facing) : cutterTr->rotation();
  // The mark hangs under the cutter's parent, so it does not turn with a cutter that spins by
  // itself. Its facing runs from the runner to the nearest point of the collider; where the two
  // coincide, the cutter's rotation is used.
  if (eng::Object* mark = CopyMark(projectorPrefab, point, rotation, cutterTr->parent())) {
    if (eng::DecalProjector* decal = mark->get<eng::DecalProjector>()) decal->color = maskColor;
    if (eng::Renderer* r = mark->get_in_children<eng::Renderer>())
      if (eng::Material* m = r->material(0)) m->set_color("_MidColor", maskColor);
  }
}

// ---- Shoes and accessories -----------------------------------------------------------

void PersScript::ShowFeet(bool shown) {
  // The feet are hidden by scaling them to zero, so showing them again sets their scale to exactly
  // one, whatever it was before.
  for (const char* name : {"bare_foot.L", "bare_foot.R"})
    if (eng::Object* foot = object()->find_deep(name))
      foot->set_local_scale(eng::vec3(shown ? 1.0f : 0.0f));
}

void PersScript::FootsSizeToOne() { ShowFeet(true); }

void PersScript::SwitchShoesOn() {
  if (shoes.empty())
    for (const char* name : {"Shoe.L", "Shoe.R"})
      if (eng::Object* shoe = object()->find_deep(name)) shoes.emplace_back(shoe);
  for (const eng::Ref<eng::Object>& shoe : shoes)
    if (eng::Object* model = ShoeModel(shoe)) model->set_active(true);
  // Bare feet are hidden only when there are shoes to cover them.
  if (!shoes.empty()) ShowFeet(false);
}

void PersScript::ThrowShoes(const eng::vec3& velocity) {
  if (shoes.empty())
    for (const char* name : {"Shoe.L", "Shoe.R"})
      if (eng::Object* shoe = object()->find_deep(name)) shoes.emplace_back(shoe);
  shoesToThrow.clear();
  eng::Object* root = Root();
  const eng::vec3 spinAxis = root ? root->right() : eng::world_right;
  for (const eng::Ref<eng::Object>& shoe : shoes) {
    eng::Object* model = ShoeModel(shoe);
    // A shoe already thrown has its model hidden and is passed over, so a second throw makes no
    // more copies until SwitchShoesOn shows the models again.
    if (!model || !model->active_in_hierarchy()) continue;
    model->set_active(false);
    eng::Object* loose = eng::instantiate(model, model->position(), model->rotation(), nullptr);
    if (!loose) continue;
    // The loose shoe has no parent, so it needs the full world scale. A model scaled 1.1 under a
    // parent of scale 2 would otherwise shrink from 2.2 to 1.1 on being thrown.
    loose->set_local_scale(model->world_scale());
    loose->set_active(true);
    if (!loose->get<eng::Collider>())
      loose->add<eng::BoxCollider>()->size = eng::vec3(0.12f, 0.1f, 0.25f);
    auto* body = loose->get_or_add<eng::Rigidbody>();
    body->is_kinematic = false;
    body->use_gravity = true;
    body->set_velocity(velocity);
    // Spinning about the runner's right axis makes the shoes tumble end over end along the running
    // direction.
    body->set_angular_velocity(spinAxis *
                               eng::shared_random().range_float(kMinShoeSpin, kMaxShoeSpin));
    shoesToThrow.emplace_back(loose);
    world().destroy(loose, kLooseShoeLifetime);
  }
  ShowFeet(true);
}

void PersScript::SwitchShoesOff(bool) { ThrowShoes(eng::world_up * kDefaultShoesSpeed); }

void PersScript::SwitchShoesOff(bool, float shoesVelocity) {
  ThrowShoes(eng::world_up * shoesVelocity);
}

// Despite its name, the argument is set as a velocity, so the shoe's mass plays no part.
void PersScript::SwitchShoesOff(bool, const eng::vec3& shoesImpulse) { ThrowShoes(shoesImpulse); }

void PersScript::ThrowShoesInAir() { ThrowShoes(eng::world_up * kShoesInAirSpeed); }

void PersScript::SetShoesOnStart(const std::shared_ptr<eng::Material>& material) {
  // Without a material the shoes keep their own. The shoe list is not looked up here, so it has to
  // be filled already for the material to reach anything.
  if (!material) return;
  for (const eng::Ref<eng::Object>& shoe : shoes)
    if (eng::Object* o = shoe)
      for (eng::Renderer* r : o->get_all_in_children<eng::Renderer>(true))
        r->set_shared_material(0, material);
}

void PersScript::ThrowAccessoriesEOF() {
  if (object()->active_in_hierarchy()) start_routine(ThrowAccessoriesAtEndOfFrame());
}

eng::Routine PersScript::ThrowAccessoriesAtEndOfFrame() {
  co_await eng::end_of_frame();
  // The lists are matched by index: the worn accessory at i is swapped for the ready-made copy at
  // i. One without a copy simply disappears. Accessories already hidden are skipped, so a second
  // hit does not pull a copy back from where it fell.
  for (size_t i = 0; i < accessoriesInUse.size(); ++i) {
    eng::Object* accessory = accessoriesInUse[i];
    if (!accessory || !accessory->active_self()) continue;
    accessory->set_active(false);
    eng::Object* copy = i < accessoriesToThrow.size() ? accessoriesToThrow[i].get() : nullptr;
    if (!copy) continue;
    copy->set_position_and_rotation(accessory->position(), accessory->rotation());
    copy->set_active(true);
    if (eng::Rigidbody* body = copy->get<eng::Rigidbody>()) {
      body->is_kinematic = false;
      body->use_gravity = true;
    }
  }
}

// ---- Set-up ---------------------------------------------------------------------

void PersScript::SetUpInjuries() {
  if (fakePers) return;
  // Clones skip the needle pool, the saved mesh and the ragdoll, but still get the missing bone
  // references below.
  if (!isClone) {
    PrepareNeedleEffects();
    if (auto* body = dynamic_cast<eng::SkinnedMeshRenderer*>(fill_SMR.get());
        body && body->shared_mesh)
      completeMesh = body->shared_mesh;
  }
  // The three lookups fill only empty references, so anything assigned beforehand is kept.
  if (!upperBodyRegenerationAnim && spineBones.size() > 1 && spineBones[1])
    upperBodyRegenerationAnim = spineBones[1]->get<eng::ClipPlayer>();
  if (!lowerBodyRegenerationAnim && !spineBones.empty() && spineBones[0])
    lowerBodyRegenerationAnim = spineBones[0]->get<eng::ClipPlayer>();
  if (!standUpPivotBone && !spineBones.empty()) standUpPivotBone = spineBones[0];
  if (!isClone) SetUpRagdoll();
}
