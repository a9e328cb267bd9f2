// The player's win statistics, the stored bot difficulty and the choice of
// the bots' profiles. One instance in the game scene, in
// GameStatsManager::Instance. The race controller counts a win (AddWin) and
// every restart that gives a race up (AddLoss), shows the win rate at set-up,
// resets the statistics once per process when its option asks for it, and
// has the bots' pair chosen at the start of every race (ChooseBotsDifficulty);
// the level menu's tester panel reads the same values.
//
// New players go through a fixed opening sequence of bot pairs, one entry per
// race won; after it the pair is drawn from the difficulty bands holding the
// stored difficulty, which wins raise and losses lower depending on how the
// win rate compares with the target. Everything lives in the store, so a new
// scene (or a new launch) reads the same state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "game/difficulty/BotDifficultySetter.h"

class PlayersParentScript;

class GameStatsManager : public eng::Component {
  ENG_COMPONENT(GameStatsManager)
 public:
  static inline eng::Ref<GameStatsManager> Instance;

  static constexpr std::string_view cDifficultyParamName = "botDifficulty";
  static constexpr std::string_view cSequentialDifficultyIndexParamName =
      "sequenialDifficultyIndex";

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
  // The pairs of the first races, one entry per race won; only the two
  // profiles of each entry are read.
  std::vector<BotDifficultySettings> DifficultySequence;
  // The bands used once the sequence is over.
  eng::Ref<BotDifficultySetter> BotDifficultyManager;
  // First user level from which gem statistics are gathered.
  int StartGemCalculationLevel = 4;

  // The last computed win rate, 0..1, and the values as last read or written.
  float WinRate = 1.0f;
  int WinCountNum = 0;
  int LossCountNum = 0;
  int AverageGemsPerLevelNum = 0;
  int TotalGemsEarnedNum = 0;
  int TotalGamesWithGemsNum = 0;

  // "WinCount" / "LossCount", 0 when absent; the setters write the key.
  int WinCount();
  void SetWinCount(int value);
  int LossCount();
  void SetLossCount(int value);
  int TotalGames() { return eng::add_saturated(WinCount(), LossCount()); }

  // Wins over all games; 1 before the first game. Also kept in WinRate.
  float CalculateWinrate();

  // "botDifficulty" as stored (0 when absent) and its writer.
  float GetDifficulty() const;
  void SetDifficulty(float newDifficulty);

  // Writes the start difficulty and the first sequence index when the
  // difficulty is absent or `forced`.
  void InitializeDifficultyLevel(bool forced);
  // Moves the difficulty after a decided race, from the win rate that
  // already counts it; a win also moves the opening sequence on by one.
  void ChangeDifficulty(bool win);
  // At the start of a race: the opening sequence's entry, or a band's pair
  // drawn at random, for the roster's left bot (roster index 1) and right bot
  // (index 2); with none the bots keep the profiles of the scene data. The
  // launch option --bots replaces the choice (and leaves the store alone).
  void ChooseBotsDifficulty(PlayersParentScript* roster);

  // The race controller's win: one more win, then the difficulty follows.
  void AddWin();
  // A restart that gives the race up (lose screen, game screen, skip).
  void AddLoss();
  // Both counts back to 0 and the difficulty back to its start.
  void ResetWinrateStats();

  // Gem statistics, kept for the tester display; the race flow does not
  // feed them. Each reads or writes its key (0 when absent) and keeps a copy.
  bool GemCalculationAllowed();
  void SetGemCalculationAllowed(bool allowed);
  int TotalGamesWithGems();
  void SetTotalGamesWithGems(int value);
  int TotalGemsEarned();
  void SetTotalGemsEarned(int value);
  // Gems per game with gems, rounded down; 0 before the first one.
  int AverageGemsPerLevel();
  // Gathering starts at StartGemCalculationLevel; from then on the games
  // played so far are kept as the offset.
  void CheckGemCalculationLevel();
  // Every statistic on its own line, for the tester display.
  std::string StatsString();

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_create() override { Instance = this; }
};
