// The difficulty bands: which pair of bot profiles a race gets for a stored
// difficulty value once the opening sequence is over. It sits in the game
// scene; GameStatsManager holds it (BotDifficultyManager) and draws one of the
// bands that hold the difficulty at the start of every race.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "game/difficulty/BotLevelSettings.h"

// One band of the difficulty, (MinWinrate, MaxWinrate], and the profiles of
// the left and right bot. Despite the names the bounds are compared with the
// difficulty value, not the win rate. The opening sequence uses the same
// record and reads only the two profiles.
struct BotDifficultySettings {
  float MinWinrate = 0.0f;
  float MaxWinrate = 0.0f;
  EBotDifficultyLevel LeftBotSettings = EBotDifficultyLevel::Undefined;
  EBotDifficultyLevel RightBotSettings = EBotDifficultyLevel::Undefined;

  // MinWinrate < difficulty <= MaxWinrate.
  bool Contains(float difficulty) const {
    return MinWinrate < difficulty && difficulty <= MaxWinrate;
  }

  void fields(eng::FieldVisitor& v) {
    v.field("MinWinrate", MinWinrate);
    v.field("MaxWinrate", MaxWinrate);
    v.field("LeftBotSettings", LeftBotSettings);
    v.field("RightBotSettings", RightBotSettings);
  }
};

class BotDifficultySetter : public eng::Component {
  ENG_COMPONENT(BotDifficultySetter)
 public:
  std::vector<BotDifficultySettings> BotSettings;

  // Every band holding `difficulty`, in array order.
  std::vector<const BotDifficultySettings*> BandsFor(float difficulty) const;

  void fields(eng::FieldVisitor& v) override;
};
