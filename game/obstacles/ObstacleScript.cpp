/*
 * Starts an obstacle's clips at a computed phase and speed, keeps its loop sound's volume in step
 * with the player's distance, and turns clip events into calls on the zone and the rake.
 * ForceOnEnable is the way in, called from on_enable or from outside for a staggered row; it finds
 * the zone first because StartAnimation needs the zone's offset. The handle loopVoice_ ties the
 * sound methods together: set means a loop is playing and on_update adjusts it. Disabling stops
 * only the sound, while StopAnimation also stops the clips.
 */
#include "game/obstacles/ObstacleScript.h"

#include <string>

#include "engine/anim/clip_player.h"
#include "engine/core/log.h"
#include "engine/core/named_event.h"
#include "engine/core/object.h"
#include "engine/platform/services.h"
#include "game/camera/CameraSetter.h"
#include "game/meta/UpgradeManager.h"
#include "game/obstacles/RakerScript.h"
#include "game/obstacles/WaveGenerator.h"
#include "game/runner/PersScript.h"
#include "game/settings/GameSounds.h"

void ObstacleScript::on_enable() {
  // A row staggered by a wave generator is started by the generator once it
  // has handed out the phase offsets.
  if (object()->get_in_parents<WaveGenerator>(true)) return;
  ForceOnEnable();
}

void ObstacleScript::ForceOnEnable() {
  cameraSetter = object()->get_in_parents<CameraSetter>(true);
  // Must come before the multiplication below, or an obstacle with no speed in its data would stay
  // at 0.
  if (animationSpeed == 0.0f) animationSpeed = 1.0f;

  float factor = 1.0f;
  std::string what = " Speed is: ";
  // A rake follows the player's own target speed, other obstacles the world speed. If the object
  // asked is not there yet, the factor stays 1.
  if (!rakerScript) {
    if (UpgradeManager* u = UpgradeManager::upgradeManager.get()) factor = u->thisWorldSpeed;
  } else {
    what = " Speed by Player is: ";
    if (PersScript* p = PersScript::playerPersScript.get()) factor = p->targetSpeedMultiplier;
  }
  eng::log_info("G_E " + object()->name() + what + eng::format_float(factor));
  // Every enabling multiplies again: an obstacle switched off and on speeds up.
  animationSpeed *= factor;

  // The main player is started before the extra ones; an animation reference set in the data wins
  // over the player on this object.
  if (!animation) animation = object()->get<eng::ClipPlayer>();
  const auto start = [this](eng::ClipPlayer* player) {
    if (eng::ClipState* s = player->main_state()) s->speed = animationSpeed;
    player->stop();
    StartAnimation(player);
  };
  if (eng::ClipPlayer* a = animation.get()) start(a);
  for (const eng::Ref<eng::ClipPlayer>& a : animations)
    if (a) start(a.get());

  if (eng::Object* checkers = checkersParent.get()) {
    const eng::vec3 right(1.0f, 0.0f, 0.0f);
    // Child 1 lands on the centre line: with a deviation of 2, three children go to x = -2, 0 and
    // 2, and a fourth would go to 4.
    for (size_t i = 0; i < checkers->child_count(); ++i)
      checkers->child(i)->set_local_position(right *
                                             (checkerDeviation * (static_cast<float>(i) - 1.0f)));
  }
  StartLoopSound();
}

void ObstacleScript::on_disable() { StopLoopSound(); }

void ObstacleScript::on_update() {
  if (loopVoice_) eng::services().audio->set_volume(loopVoice_, LoopSoundVolume());
}

void ObstacleScript::StartLoopSound() {
  // Enabled again while its loop still plays (a wave generator restarting the row): keep the one.
  if (loopSound.empty() || loopVoice_) return;
  loopVoice_ = GameSounds::Play(loopSound, LoopSoundVolume(), true);
}

void ObstacleScript::StopLoopSound() {
  if (!loopVoice_) return;
  eng::services().audio->stop(loopVoice_);
  // Clearing the handle is what lets StartLoopSound play again at the next enabling.
  loopVoice_ = eng::VoiceId{};
}

float ObstacleScript::LoopSoundVolume() const {
  // Only the player hears: without its runner there is no one near.
  const PersScript* player = PersScript::playerPersScript.get();
  // The voice keeps playing at volume 0, and on_update makes it audible as soon as the player's
  // runner exists.
  if (!player) return 0.0f;
  return GameSounds::LoopVolume(eng::distance(object()->position(), player->object()->position()));
}

void ObstacleScript::StartAnimation(eng::ClipPlayer* anim) {
  if (!anim || !anim->main_clip()) return;
  // The own offset and the zone's add up, so moving a zone's offset shifts its obstacles together.
  thisAnimationOffset = animationOffset + (cameraSetter ? cameraSetter->setAnimationOffset : 0.0f);
  const float L = anim->main_clip()->length();
  // Starting from the end of the loop, a positive offset means time left before the clip wraps:
  // length 4 and offset 1 start at 3.
  float base = L;
  if (chainSaw) {
    // Links share the loop evenly, in sibling order.
    const eng::Object* parent = anim->object()->parent();
    const size_t links = parent ? parent->child_count() : 1;
    // With a 2 s loop and four links, the link at sibling index 1 gets base 0.5; an offset of 0.7
    // then gives -0.2, a negative start that readers of animationTime must wrap. The count
    // includes every child of the parent, so an extra child there changes the spacing.
    base = L / static_cast<float>(links) * static_cast<float>(anim->object()->sibling_index());
  }
  calculatedAnimationStartTime = base - thisAnimationOffset;
  animationLength = L;
  eng::ClipState* s = anim->main_state();
  s->set_time(calculatedAnimationStartTime);
  anim->play(s->name());
}

void ObstacleScript::StopAnimation() {
  const auto stop = [this](eng::ClipPlayer* player) {
    if (eng::ClipState* s = player->main_state()) s->speed = animationSpeed;
    player->stop();
  };
  for (const eng::Ref<eng::ClipPlayer>& a : animations)
    if (a) stop(a.get());
  if (eng::ClipPlayer* a = animation.get()) stop(a);
  StopLoopSound();
}

float ObstacleScript::animationTime() const {
  eng::ClipPlayer* a = animation.get();
  if (!a) return 0.0f;
  const eng::ClipState* s = a->main_state();
  return s ? s->time() : 0.0f;
}

void ObstacleScript::ActivateAction() {
  // Only the start is gated by mayActivate. DeactivateAction is not, so an action already running
  // can still be ended after activation was switched off.
  if (mayActivate && cameraSetter) cameraSetter->ActivateAction();
}

void ObstacleScript::DeactivateAction() {
  if (cameraSetter) cameraSetter->DeacticateAction();
}

void ObstacleScript::SwitchOnActivation() { mayActivate = true; }

// Besides blocking later activations, this ends the zone's action at once, so none is left
// running.
void ObstacleScript::SwitchOffActivation() {
  mayActivate = false;
  if (cameraSetter) cameraSetter->DeacticateAction();
}

void ObstacleScript::StartRake() {
  if (RakerScript* r = rakerScript.get()) r->StartWorking();
}

void ObstacleScript::EndRake() {
  if (RakerScript* r = rakerScript.get()) r->EndWorking();
}

// Looks the event name up in a fixed table and calls the matching method. The two warning events
// have empty handlers but still count as handled; a name outside the table returns false. A new
// clip event needs an entry here.
bool ObstacleScript::on_named_event(const eng::NamedEvent& e) {
  using Handler = void (ObstacleScript::*)();
  static const std::pair<std::string_view, Handler> handlers[] = {
      {"ActivateAction", &ObstacleScript::ActivateAction},
      {"DeactivateAction", &ObstacleScript::DeactivateAction},
      {"SwitchOnActivation", &ObstacleScript::SwitchOnActivation},
      {"SwitchOffActivation", &ObstacleScript::SwitchOffActivation},
      {"StartRake", &ObstacleScript::StartRake},
      {"EndRake", &ObstacleScript::EndRake},
      {"ObstacleWarningStart", &ObstacleScript::ObstacleWarningStart},
      {"ObstacleWarningStop", &ObstacleScript::ObstacleWarningStop},
  };
  for (const auto& [name, handler] : handlers)
    if (e.name == name) {
      (this->*handler)();
      return true;
    }
  return false;
}

// Values worked out at run time, such as cameraSetter, thisAnimationOffset and animationLength,
// are left out.
void ObstacleScript::fields(eng::FieldVisitor& v) {
  v.field("CuttingType", CuttingType);
  v.field("checkerDeviation", checkerDeviation);
  v.field("checkersParent", checkersParent);
  v.field("animation", animation);
  v.field("animations", animations);
  v.field("animationOffset", animationOffset);
  v.field("animationSpeed", animationSpeed);
  v.field("screamStartOffset", screamStartOffset);
  v.field("screamEndOffset", screamEndOffset);
  v.field("endOffset", endOffset);
  v.field("sideCutCorrector", sideCutCorrector);
  v.field("cutDistance", cutDistance);
  v.field("nonCutDistance", nonCutDistance);
  v.field("closeDistance", closeDistance);
  v.field("isClosing", isClosing);
  v.field("closed", closed);
  v.field("isOpening", isOpening);
  v.field("opened", opened);
  v.field("isCharging", isCharging);
  v.field("charged", charged);
  v.field("changeBendSettings", changeBendSettings);
  v.field("newBendMultiplier", newBendMultiplier);
  v.field("squeezeRatio", squeezeRatio);
  v.field("chainSaw", chainSaw);
  v.field("rakerScript", rakerScript);
  v.field("mayActivate", mayActivate);
  v.field("loopSound", loopSound);
}
