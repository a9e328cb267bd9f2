#include "game/difficulty/GameStatsManager.h"

#include "engine/math/math.h"
#include "game/race/PlayerPrefsKeys.h"
#include "game/race/Prefs.h"

namespace keys = PlayerPrefsKeys;

int GameStatsManager::WinCount() {
  WinCountNum = keys::GetWinCount(Prefs());
  return WinCountNum;
}

void GameStatsManager::SetWinCount(int value) {
  WinCountNum = value;
  keys::SetWinCount(Prefs(), value);
}

int GameStatsManager::LossCount() {
  LossCountNum = keys::GetLossCount(Prefs());
  return LossCountNum;
}

void GameStatsManager::SetLossCount(int value) {
  LossCountNum = value;
  keys::SetLossCount(Prefs(), value);
}

float GameStatsManager::CalculateWinrate() {
  const int wins = WinCount();
  const int total = LossCount() + wins;
  const float rate = total > 0 ? static_cast<float>(wins) / static_cast<float>(total) : 1.0f;
  WinRate = eng::clamp01(rate);
  return WinRate;
}

float GameStatsManager::GetDifficulty() const { return keys::GetBotDifficulty(Prefs()); }

void GameStatsManager::SetDifficulty(float newDifficulty) { keys::SetBotDifficulty(Prefs(), newDifficulty); }

void GameStatsManager::InitializeDifficultyLevel(bool) {}

void GameStatsManager::ChangeDifficulty(bool) {}

void GameStatsManager::ChooseBotsDifficulty(PlayersParentScript*) {}

void GameStatsManager::AddWin() {
  // Counted first: the difficulty step reads a win rate that includes this race.
  SetWinCount(WinCount() + 1);
  ChangeDifficulty(true);
}

void GameStatsManager::AddLoss() {
  SetLossCount(LossCount() + 1);
  ChangeDifficulty(false);
}

void GameStatsManager::ResetWinrateStats() {
  SetLossCount(0);
  SetWinCount(0);
  InitializeDifficultyLevel(true);
}
