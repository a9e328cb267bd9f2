// The race as it ends: runners reporting their finish (and the stairs run),
// the player's win or loss with the level counters a win moves on, the near
// miss label, and the boss levels' changes to the roster.
#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/meta/SkinManager.h"
#include "game/meta/UpgradeManager.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/GameManager.h"
#include "game/race/GameManager_Helpers.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/SceneObjects.h"
#include "game/race/Screens.h"
#include "game/race/StoredKeys.h"
#include "game/race/UIManager.h"
#include "game/runner/PersScript.h"
#include "game/settings/HapticManager.h"

namespace keys = StoredKeys;
using namespace GameManagerParts;

namespace {

// Score reported with every game end.
constexpr int kReportedScore = 100;
// The right bot's marker on the progress bar.
constexpr size_t kRightBotMarker = 2;

}  // namespace

// ---- Finish, win and loss ------------------------------------------------------------

void GameManager::TraceFinisher(PersScript* persScript) {
  // A stairs runner is recorded twice; it counts once, where it first came.
  int order = 0;
  for (const eng::Ref<PersScript>& f : finishedPersScripts) {
    ++order;
    if (f.get() == persScript) break;
  }
  const std::string& name =
      persScript->persName.empty() ? persScript->object()->name() : persScript->persName;
  eng::trace("finish", {{"runner", persScript->persScriptIndex}, {"name", name}, {"order", order}});
}

void GameManager::StairRunStarted(PersScript* persScript) {
  if (!persScript) return;
  finishedPersScripts.emplace_back(persScript);
  finishersNames.push_back(persScript->persName);
  TraceFinisher(persScript);
  if (GameScreen* game = UIManager::GameScreen.get()) game->DisableScreen();
  if (persScript->isPlayer) HideRaceControls();
}

void GameManager::Finish(PersScript* persScript, bool /*moveCamera*/, bool triggerAnimation,
                         int addedGemCount) {
  if (!persScript) return;
  const bool alreadyRecorded =
      std::find(finishedPersScripts.begin(), finishedPersScripts.end(),
                eng::Ref<PersScript>(persScript)) != finishedPersScripts.end();
  finishedPersScripts.emplace_back(persScript);
  // The first runner up the stairs is first, even if another one reaches
  // its finish before it has climbed them.
  const bool winner = finishersNames.empty() || finishedPersScripts.front().get() == persScript;
  if (triggerAnimation)
    if (eng::Animator* a = persScript->animator.get()) a->set_trigger(winner ? "Win" : "Lose");
  if (PersScript* player = PersScript::playerPersScript.get()) player->StopFinishStairsRun();
  finishersNames.push_back(persScript->persName);
  if (!alreadyRecorded) TraceFinisher(persScript);
  if (!persScript->isPlayer) return;

  if (GameScreen* game = UIManager::GameScreen.get()) SetShown(game->RestartButton.get(), false);
  SetShown(starsPanelGO.get(), false);
  if (winner)
    Win(addedGemCount);
  else
    Lose();
}

void GameManager::HideWorldOverlays() {
  SetShown(holdTutorialGO.get(), false);
  for (PersScript* runner : world().find_objects_of_type<PersScript>())
    SetShown(runner->playerIndication.get(), false);
  HideRaceControls();
}

void GameManager::HideRaceControls() {
  // The race's own controls and labels sit in the screen's corners and middle, where the finish
  // puts the bots' small view and the result panels their buttons: none of them stays over those.
  NearMissForceOff();
  SetShown(levelText.get(), false);
  SetShown(settingsButton.get(), false);
  if (GameScreen* game = UIManager::GameScreen.get()) {
    SetShown(game->RestartButton.get(), false);
    SetShown(game->HomeButton.get(), false);
    SetShown(game->reviveTimeUpgradeButton.get(), false);
    SetShown(game->speedUpgradeButton.get(), false);
  }
}

void GameManager::Lose() {
  if (lose) return;
  lose = true;
  HapticManager::FailureHapticImpact();
  HideWorldOverlays();
  // The lose panel comes at once; a player beaten on the finish stairs had the gem counter up.
  SetShown(gemCounter.get(), false);
  if (GameScreen* game = UIManager::GameScreen.get()) game->DisableScreen();
  if (LevelLostScreen* lost = UIManager::LevelLost.get()) lost->EnableScreen();
  // The player's zero-based place among the finishers. Lost in advance it is
  // not among them: it comes after every finisher and every runner further on.
  int place = -1;
  const PersScript* player = PersScript::playerPersScript.get();
  for (size_t i = 0; i < finishedPersScripts.size(); ++i)
    if (player && finishedPersScripts[i].get() == player) {
      place = static_cast<int>(i);
      break;
    }
  if (place < 0 && player) {
    place = static_cast<int>(finishedPersScripts.size());
    for (const eng::Ref<PersScript>& ref : persScripts) {
      const PersScript* other = ref.get();
      if (!other || other == player) continue;
      const bool finished =
          std::any_of(finishedPersScripts.begin(), finishedPersScripts.end(),
                      [other](const eng::Ref<PersScript>& f) { return f.get() == other; });
      if (!finished && other->overallDistance > player->overallDistance) ++place;
    }
  }
  ShowLosePlace(place);
  eng::services().ads->game_finished(false, kReportedScore, std::to_string(level));
  eng::trace("lose", {{"level", trueSavedLevel}});
}

void GameManager::Win(int /*addedGemCount*/) {
  if (win) return;
  HapticManager::SuccessHapticImpact();
  eng::services().ads->game_finished(true, kReportedScore, std::to_string(level));
  HideWorldOverlays();
  SetUpWinPanel();

  // The order matters: the track of the next race moves on first, then the
  // current level, and the user level only when the newest level was won.
  eng::Store& s = Prefs();
  const int wonLevel = trueSavedLevel;
  cycledSavedLevel = StepOn(cycledSavedLevel, maxCycledLevel);
  keys::SetCycledSavedLevel(s, cycledSavedLevel);
  // Stored counters saturate: a store kept long enough (or edited) may hold the int limit.
  trueSavedLevel = eng::add_saturated(trueSavedLevel, 1);
  keys::SetTrueSavedLevel(s, trueSavedLevel);
  if (wonLevel >= level) {
    cycledLevel = StepOn(cycledLevel, maxCycledLevel);
    if (BossLevelsHelper* boss = BossLevelsHelper::bossLevelsHelper.get()) boss->UnlockSkin(level);
    level = eng::add_saturated(level, 1);
  }
  keys::SetLevel(s, level);
  keys::SetCycledLevel(s, cycledLevel);

  StartWinPanel();
  win = true;
  // The race's income so far: the finish line's gems, the stairs' and the trophy's.
  eng::trace("win", {{"level", wonLevel}, {"gems", earnedGemCount}});
  if (GameStatsManager* stats = GameStatsManager::Instance.get()) stats->AddWin();
  if (UpgradeManager* u = UpgradeManager::upgradeManager.get()) u->CancelSlowLevel();
}

// ---- Near miss -------------------------------------------------------------------------

void GameManager::NearMissOn() {
  SetShown(nearMissGO.get(), true);
  Play(nearMissAnimation.get(), "Near Miss On");
}

void GameManager::NearMissOff() { Play(nearMissAnimation.get(), "Near Miss Off"); }

void GameManager::NearMissForceOff() {
  if (eng::Object* label = nearMissGO.get()) {
    label->set_active(false);
    label->set_local_scale(eng::vec3(0.0f));
  }
}

// ---- Boss levels -------------------------------------------------------------------------

void GameManager::DeleteOneBot() {
  if (PlayersParentScript* roster = playersParentScript.get()) roster->RemoveOneBot();
  if (progressBarIndicatorsTr.size() > kRightBotMarker)
    SetShown(progressBarIndicatorsTr[kRightBotMarker].get(), false);
}

void GameManager::SetLeftBotSkin(const std::string& skinName) { SetBotSkin(0, skinName); }

void GameManager::SetRightBotSkin(const std::string& skinName) { SetBotSkin(2, skinName); }

// Before the roster sets its runners up: the slot goes back to its reference
// material, the roster's draw of colours is off for this race, and the skin
// manager puts the skin on the slot (material, colours, accessories, name).
void GameManager::SetBotSkin(int slot, const std::string& skinName) {
  PlayersParentScript* roster = playersParentScript.get();
  if (!roster) return;
  const size_t s = static_cast<size_t>(slot);
  if (s < roster->mainMaterials.size() && s < roster->refMaterials.size())
    roster->mainMaterials[s] = roster->refMaterials[s];
  roster->changeMainMaterials = false;
  if (SkinManager* skins = SkinManager::skinManager.get())
    skins->DressRosterSlot(*roster, slot, skinName);
  else
    eng::log_warning("skins: no skin manager to put '" + skinName + "' on roster slot " +
                     std::to_string(slot) + "; the bot keeps its reference look");
}
