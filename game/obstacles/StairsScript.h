// The finish stairs: 43 coloured steps past the line of every level but a boss level, each with a
// gem the winner picks up as it climbs, up to the trophy panel (podium, elevator, trophy and its
// glow). Built at start from the step template; coloured in bands of 7 steps with a multiplier
// step at the head of each band when `faceLook` is set. The player's runner asks for its climb
// targets once its run past the line ends (SetTargetPos).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

class StairsScript : public eng::Component {
  ENG_COMPONENT(StairsScript)
 public:
  // The level's staircase, set at start.
  static inline eng::Ref<StairsScript> stairsScript;

  // Where the next step goes while building (world position).
  eng::vec3 placeForNewStep{0.0f};
  // The step template: child 0 is its gem, child 1 marks where the next step goes.
  eng::Ref<eng::Object> stepGO;
  int stepsCount = 43;
  bool colorRainbow = true;
  // Material names of the bands, in order; the band colour of band i is rainbowColors[i].
  std::vector<std::string> rainbowColors;
  std::string darkMaterial;
  std::string lightMaterial;
  int stepsInGradient = 6;
  int thisStepInGradient = 0;
  int firstMaterialIndex = 0;
  int secondMaterialIndex = 1;
  // The finish renderer's object the runner reads at set-up.
  eng::Ref<eng::Object> finishMR;
  // Mesh name of a multiplier step (mesh library name).
  std::string multiplierMesh;
  // The multiplier of each colour band.
  std::vector<int> multiplierInts;
  bool faceLook = false;
  bool raiseSteps = false;
  // The trophy panel template: children "Elevator", "Trophy", "TrophyGlow", "Podium" (with its
  // collider off and its "GemRainGenerator" inactive), "PodiumTargetPos" and "MagicDust".
  eng::Ref<eng::Object> trophyPanel;
  eng::vec3 podiumRunTargetPos{0.0f};
  eng::Ref<eng::Object> thisTrophyPanel;
  eng::Ref<eng::Object> elevator;
  eng::Ref<eng::Object> trophyTr;
  eng::Ref<eng::Object> trophyGlow;
  std::vector<int> gemsCounts;

  // Colours and labels the steps (and the elevator).
  void UpdateMaterials();
  // The climb targets for the player's runner: its stairsRunTargetPos = the last child's position
  // + up, podiumRunTargetPos = the panel's "PodiumTargetPos"; the panel leaves the staircase.
  void SetTargetPos();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;

 private:
  void Build();
};
