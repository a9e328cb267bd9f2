// The player's win statistics and the stored bot difficulty. One instance in
// the game scene, in GameStatsManager::Instance. The race controller counts a
// win (AddWin) and every restart that gives a race up (AddLoss), shows the
// win rate at set-up and resets the statistics once per process when its
// option asks for it; the level menu's tester panel reads the same values.
//
// Everything lives in the store, so a new scene (or a new launch) reads the
// same counts. How wins and losses move the difficulty, and how the bots'
// pair is drawn from it, arrive with the bot driver: until then those members
// are here, documented, and leave the difficulty where it is.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/data/fields.h"

class PlayersParentScript;

class GameStatsManager : public eng::Component {
  ENG_COMPONENT(GameStatsManager)
 public:
  static inline eng::Ref<GameStatsManager> Instance;

  static constexpr std::string_view cDifficultyParamName = "botDifficulty";
  static constexpr std::string_view cSequentialDifficultyIndexParamName = "sequenialDifficultyIndex";

  // Step added after a win that finds the win rate above the target, and
  // taken off after a loss that finds it at or below.
  float DifficultyIncreaseSpeed = 0.1f;
  float DifficultyDecreaseSpeed = 0.2f;
  // Given on first use, after a reset and at every race of the opening sequence.
  float StartDifficulty = 0.7f;
  // Upper clamp of the difficulty; the race controller sets it at every set-up.
  float maxDifficulty = 1.0f;
  // Compared with the win rate as a fraction 0..1: the constructed 65 is
  // never exceeded, so unless the scene sets a fraction wins never raise the
  // difficulty.
  float TargetWinrate = 65.0f;
  // First user level from which gem statistics are gathered.
  int StartGemCalculationLevel = 4;

  // The last computed win rate, 0..1, and the counts as last read or written.
  float WinRate = 1.0f;
  int WinCountNum = 0;
  int LossCountNum = 0;

  // "WinCount" / "LossCount", 0 when absent; the setters write the key.
  int WinCount();
  void SetWinCount(int value);
  int LossCount();
  void SetLossCount(int value);
  int TotalGames() { return WinCount() + LossCount(); }

  // Wins over all games; 1 before the first game. Also kept in WinRate.
  float CalculateWinrate();

  // "botDifficulty" as stored (0 when absent) and its writer.
  float GetDifficulty() const;
  void SetDifficulty(float newDifficulty);

  // Writes the start difficulty and the first sequence index when the
  // difficulty is absent or `forced`. Arrives with the bot driver.
  void InitializeDifficultyLevel(bool forced);
  // Moves the difficulty after a decided race, from the win rate that
  // already counts it. Arrives with the bot driver.
  void ChangeDifficulty(bool win);
  // At the start of a race: takes the opening sequence's entry or a band's
  // pair and gives it to the roster's two bots; with none the bots keep the
  // profiles of the scene data. Arrives with the bot driver.
  void ChooseBotsDifficulty(PlayersParentScript* roster);

  // The race controller's win: one more win, then the difficulty follows.
  void AddWin();
  // A restart that gives the race up (lose screen, game screen, skip).
  void AddLoss();
  // Both counts back to 0 and the difficulty back to its start.
  void ResetWinrateStats();

  void fields(eng::FieldVisitor& v) override {
    v.field("DifficultyIncreaseSpeed", DifficultyIncreaseSpeed);
    v.field("DifficultyDecreaseSpeed", DifficultyDecreaseSpeed);
    v.field("StartDifficulty", StartDifficulty);
    v.field("TargetWinrate", TargetWinrate);
    v.field("StartGemCalculationLevel", StartGemCalculationLevel);
  }

 protected:
  void on_create() override { Instance = this; }
};
