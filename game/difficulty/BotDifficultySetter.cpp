/*
 * Collects the bands holding a difficulty as pointers into BotSettings, which dangle once that
 * vector reallocates; no match gives an empty list.
 */
#include "game/difficulty/BotDifficultySetter.h"

std::vector<const BotDifficultySettings*> BotDifficultySetter::BandsFor(float difficulty) const {
  std::vector<const BotDifficultySettings*> out;
  for (const BotDifficultySettings& band : BotSettings)
    if (band.Contains(difficulty)) out.push_back(&band);
  return out;
}

void BotDifficultySetter::fields(eng::FieldVisitor& v) { v.field("BotSettings", BotSettings); }
