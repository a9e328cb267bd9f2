// The racer roster: the parent of the race's runners, one child slot per
// runner (left, middle = the player, right). At set-up (ForceStart, called by
// the race controller) it gives every runner its materials, colours, name,
// shoes, lane and links and lets it set itself up; during the race the runners
// report their progress here for the progress bar. The race controller and
// the boss levels use it to show runners and to turn a race into a duel.
//
// Two index spaces meet here and must not be mixed up:
//  - slot index: the sibling order of the child slots, 0 left, 1 middle
//    (player), 2 right. Materials, colour lists and progress-bar markers are
//    indexed by slot; a runner's siblingIndex is its slot index.
//  - roster index: the order of persScripts, 0 the player, 1 the left bot, 2
//    the right bot. persScriptsSorted and persSkinScripts follow it, and a
//    runner's persScriptIndex is its roster index.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {
class Material;
class Object;
class RectTransform;
}  // namespace eng

class GameManager;
class PersScript;
class ProgressBarFill;

class PlayersParentScript : public eng::Component {
  ENG_COMPONENT(PlayersParentScript)
 public:
  // The roster of this race, set by ForceStart.
  static inline eng::Ref<PlayersParentScript> playersParentScript;

  // ---- Links ----------------------------------------------------------------
  eng::Ref<GameManager> gameManager;
  eng::Ref<eng::Object> pathRendererScript;
  // Made by ForceStart: the runners move their world-space effects under it.
  eng::Ref<eng::Object> psContainer;

  // ---- Runners (roster order) -----------------------------------------------
  std::vector<eng::Ref<PersScript>> persScripts;
  std::vector<eng::Ref<PersScript>> persScriptsSorted;
  std::vector<eng::Ref<eng::Object>> persSkinScripts;
  // The user level, handed over by the race controller.
  int level = 1;
  // Set when the race starts.
  float finishDistance = 0.0f;
  // Set by the first runner to finish.
  bool atLeastOnePersFinished = false;

  // ---- Names ----------------------------------------------------------------
  // Entry 0 is the player's name, the others are drawn for the bots; each name
  // taken is removed, so no name is used twice in a race.
  std::vector<std::string> botsNames;
  // Per slot: a name the runner goes by instead of a drawn one (a bot in a boss's skin takes the
  // skin's name); empty entries draw as usual.
  std::vector<std::string> slotNames;

  // ---- Materials (names under content/materials) ----------------------------
  // Per slot.
  std::vector<std::string> mainMaterials;
  std::vector<std::string> cuttedMaterials;
  std::vector<std::string> refMaterials;
  // Pools of pairs (same length, paired by index) the slots draw from.
  std::vector<std::string> mainMaterialsContainer;
  std::vector<std::string> cuttedMaterialsContainer;
  std::vector<std::string> shoesMaterials;
  // Draw the slots' materials from the pools.
  bool changeMainMaterials = false;
  // Let the player's slot draw too; otherwise it keeps its materials and no
  // bot draws the player's material.
  bool changePlayerMaterial = false;
  // Use mainMaterials as given; otherwise take each runner's own body material.
  bool setMainMaterials = true;

  // ---- Colours (per slot; read from the cut materials' "_MidColor") ---------
  std::vector<eng::Color> mainColors;
  std::vector<eng::Color> trailColors;
  std::vector<eng::Color> splashColors;
  std::vector<eng::Color> maskColors;
  std::vector<eng::Color> footprintsColors;
  // The runners' label colours, the player's first.
  std::vector<eng::Color> indicatorColors;

  // ---- Appearance -----------------------------------------------------------
  bool inShoeses = true;
  bool onGyroboard = false;
  float onGyroboardYOffset = 0.0f;
  // Height of the runners above the spline; ForceStart sets it from the shoes.
  float curveYOffset = 0.0f;

  // ---- Indication (the name label) ------------------------------------------
  bool lookAtCamera = false;
  bool switchIndicationOffOnPlay = false;
  bool followHead = false;
  float minIndicationYOffset = 0.0f;
  float maxIndicationYOffset = 0.0f;

  // ---- Placement ------------------------------------------------------------
  bool positionPersesOnStart = true;
  // Both indexed by the number of slots: the first lane's index and the lane
  // width. With [_, _, -0.5, -1] and [_, _, 1.5, 1.5] three runners stand at
  // -1.5, 0, +1.5 and a duel at -0.75, +0.75.
  std::vector<float> posIndeces;
  std::vector<float> interBotDistances;
  // The running lane index while the lanes are handed out.
  float posIndex = 0.0f;

  // ---- Progress bar (taken from the race controller when it has one) --------
  eng::Ref<ProgressBarFill> progressBar;
  // One marker per slot.
  std::vector<eng::Ref<eng::RectTransform>> progressBarIndicatorsTr;
  eng::Ref<eng::RectTransform> progressBarCrownTr;
  // Markers and crown move between -maxBarIndicatorX and +maxBarIndicatorX.
  float maxBarIndicatorX = 0.0f;
  // The furthest progress any runner has reached; the crown never moves back.
  float maxDistRatio = 0.0f;

  // ---- Other ----------------------------------------------------------------
  // "ScreenShots" = 1: the capture mode of the developer tools.
  bool screenshots = false;

  // Sets the roster and its runners up for the race (called once by the race
  // controller, before the runners' own start).
  void ForceStart();
  // Called by every runner each frame: its progress between distance 10 and
  // the finish, shown at its slot's marker.
  void UpdateProgressBar(PersScript* thisPersScript);
  // persIndex is a slot index; distRatio 0..1.
  void UpdateProgressBar(int persIndex, float distRatio);
  // Roster indices: shows the runner's slot and plays its warm-up, or hides it.
  void SwitchPersOn(int persIndex);
  void SwitchPersOff(int persIndex);
  // Turns a race of three into a duel: the right bot leaves and the two
  // remaining runners take the two-lane places.
  void RemoveOneBot();
  void SetJumpGameplay();
  // persScriptsSorted becomes a copy of persScripts.
  void UpdateSortedList();
  // persScriptsSorted by overall distance, the furthest first.
  void SortPlayers();

  // The child slot that holds the runner (its ancestor directly under the
  // roster), or null when the runner is not in a slot.
  eng::Object* SlotOf(const PersScript* runner) const;

  void fields(eng::FieldVisitor& v) override;

 private:
  void TakeProgressBarFromController();
  void DetachInactiveSlots();
  void DrawMaterialsAndColours();
  void SetUpRunner(PersScript& runner, eng::Object& slot, int k, int slotCount);
  void PutOnShoes(PersScript& runner, int k);
  void SetUpIndication(PersScript& runner, eng::Object& slot, int k);
  void PlaceRunner(PersScript& runner, eng::Object& slot, int k, int slotCount);
  int SlotCount() const;
  float LaneStart(int slotCount) const;
  float LaneWidth(int slotCount) const;
};
