/*
 * Turns race results into a stored bot difficulty, and that difficulty back into a pair of bot
 * profiles for the next race. A result passes through in a fixed order: the count, the win rate,
 * then the difficulty step. At the next race start the sequence index decides whether the opening
 * sequence or the difficulty bands supply the pair, which is written into the roster's bots. The
 * store holds the state; the members ending in Num are copies refreshed on each read or write, and
 * no decision here rests on an old one.
 */
#include "game/difficulty/GameStatsManager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/math/math.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"

namespace keys = StoredKeys;

namespace {

// Roster indices of the two bots.
constexpr size_t kLeftBot = 1;
constexpr size_t kRightBot = 2;

// Sets only the level key on the runner. A missing roster, a short one or an empty slot is
// skipped, so with two entries index 1 is set and index 2 is left out.
void SetBotLevel(PlayersParentScript* roster, size_t index, EBotDifficultyLevel level) {
  if (!roster || roster->persScripts.size() <= index) return;
  if (PersScript* bot = roster->persScripts[index].get()) bot->BotLevel = level;
}

// Without a race controller nothing is displayed, and the choice of bots goes on unaffected.
void ShowWinrateStats(float winrate, float difficulty) {
  if (GameManager* race = GameManager::gameManager.get())
    race->ShowWinrateStats(winrate, difficulty);
}

}  // namespace

// Reads the store on each call, so a count changed elsewhere is picked up and the member copy
// follows it.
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
  // Summed wide: both counts may be near the int limit.
  const long long total = static_cast<long long>(LossCount()) + wins;
  // The casts come before the division: 3 wins and 1 loss give 0.75, where whole numbers would
  // give 0. The clamp below matters for odd stored counts, such as 5 wins and -2 losses, which
  // give 1.67 and end as 1.
  const float rate = total > 0 ? static_cast<float>(wins) / static_cast<float>(total) : 1.0f;
  WinRate = eng::clamp01(rate);
  return WinRate;
}

float GameStatsManager::GetDifficulty() const { return keys::GetBotDifficulty(Prefs()); }

void GameStatsManager::SetDifficulty(float newDifficulty) {
  keys::SetBotDifficulty(Prefs(), newDifficulty);
}

void GameStatsManager::InitializeDifficultyLevel(bool forced) {
  eng::Store& s = Prefs();
  // Tests that the key exists, not what it holds: losses can bring the difficulty down to 0, and
  // that must not be taken for a new player.
  if (!forced && s.has_key(cDifficultyParamName)) return;
  SetDifficulty(StartDifficulty);
  keys::SetSequenialDifficultyIndex(s, 0);
}

void GameStatsManager::ChangeDifficulty(bool win) {
  eng::Store& s = Prefs();
  // Only a win moves the index, so after a loss the same opening pair is played again.
  if (win)
    keys::SetSequenialDifficultyIndex(s,
                                      eng::add_saturated(keys::GetSequenialDifficultyIndex(s), 1));
  InitializeDifficultyLevel(false);
  CalculateWinrate();
  float d = GetDifficulty();
  // With a target of 0.6, a win that leaves the rate at 0.7 takes a difficulty of 0.7 to 0.8, and
  // a loss that leaves it at 0.5 takes 0.7 to 0.5. A win at or below the target, or a loss above
  // it, changes nothing.
  if (win && WinRate > TargetWinrate)
    d += DifficultyIncreaseSpeed;
  else if (!win && WinRate <= TargetWinrate)
    d -= DifficultyDecreaseSpeed;
  // Clamped even when unchanged: a start difficulty above the clamp comes
  // down with the first decided race.
  SetDifficulty(eng::clamp(d, 0.0f, maxDifficulty));
}

void GameStatsManager::ChooseBotsDifficulty(PlayersParentScript* roster) {
  // Autoplay concerns roster index 0 only and does not return, so the two bots still get their
  // profiles below.
  if (const auto& autoplay = AutoplayProfile();
      autoplay && roster && !roster->persScripts.empty()) {
    // The player's runner keeps being the player's (camera, sounds, results);
    // only its presses come from the bot driver.
    if (PersScript* player = roster->persScripts[0].get()) {
      EBotDifficultyLevel level = EBotDifficultyLevel::Undefined;
      BotDifficultyLevelFromName(*autoplay, level);
      player->PlayAsBot = true;
      player->BotLevel = level;
    }
  }
  // Returns before the first store access, so a forced pair also skips the win rate display.
  if (const auto& forced = ForcedBotProfiles()) {
    // SetForcedBotProfiles accepts level names only.
    EBotDifficultyLevel left = EBotDifficultyLevel::Undefined;
    EBotDifficultyLevel right = EBotDifficultyLevel::Undefined;
    BotDifficultyLevelFromName(forced->first, left);
    BotDifficultyLevelFromName(forced->second, right);
    SetBotLevel(roster, kLeftBot, left);
    SetBotLevel(roster, kRightBot, right);
    return;
  }

  // Has to come before the index and the difficulty are read, so that a first race finds both
  // written.
  InitializeDifficultyLevel(false);
  const int index = keys::GetSequenialDifficultyIndex(Prefs());
  const BotDifficultySettings* taken = nullptr;
  // A sequence of three entries serves indices 0, 1 and 2; the third win makes the index 3 and the
  // bands take over. A negative stored index goes to the bands too.
  if (index >= 0 && static_cast<size_t>(index) < DifficultySequence.size()) {
    // The sequence plays at the start difficulty, whatever the last loss left.
    SetDifficulty(StartDifficulty);
    // During the sequence the display is given 0 as the difficulty, not the start value just
    // stored.
    ShowWinrateStats(CalculateWinrate(), 0.0f);
    taken = &DifficultySequence[static_cast<size_t>(index)];
  } else {
    const float d = GetDifficulty();
    ShowWinrateStats(CalculateWinrate(), d);
    if (const BotDifficultySetter* bands = BotDifficultyManager.get()) {
      // Bands may overlap, and each one found is a candidate for the draw. Their lower bound is
      // exclusive, so a difficulty of 0 is held only by a band with a negative MinWinrate.
      const std::vector<const BotDifficultySettings*> found = bands->BandsFor(d);
      if (!found.empty())
        taken = found[static_cast<size_t>(
            eng::shared_random().range_int(0, static_cast<int>(found.size())))];
    }
  }
  if (!taken) return;
  SetBotLevel(roster, kLeftBot, taken->LeftBotSettings);
  SetBotLevel(roster, kRightBot, taken->RightBotSettings);
}

void GameStatsManager::AddWin() {
  // Counted first: the difficulty step reads a win rate that includes this race.
  SetWinCount(eng::add_saturated(WinCount(), 1));
  ChangeDifficulty(true);
}

void GameStatsManager::AddLoss() {
  SetLossCount(eng::add_saturated(LossCount(), 1));
  ChangeDifficulty(false);
}

// The forced call also sets the sequence index to 0, so the opening pairs play again. The gem
// statistics stay as they are.
void GameStatsManager::ResetWinrateStats() {
  SetLossCount(0);
  SetWinCount(0);
  InitializeDifficultyLevel(true);
}

bool GameStatsManager::GemCalculationAllowed() {
  return keys::GetGemCalculationAllowed(Prefs()) == 1;
}

void GameStatsManager::SetGemCalculationAllowed(bool allowed) {
  keys::SetGemCalculationAllowed(Prefs(), allowed ? 1 : 0);
}

int GameStatsManager::TotalGamesWithGems() {
  TotalGamesWithGemsNum = keys::GetTotalGamesWithGems(Prefs());
  return TotalGamesWithGemsNum;
}

void GameStatsManager::SetTotalGamesWithGems(int value) {
  TotalGamesWithGemsNum = value;
  keys::SetTotalGamesWithGems(Prefs(), value);
}

int GameStatsManager::TotalGemsEarned() {
  TotalGemsEarnedNum = keys::GetTotalGemsEarned(Prefs());
  return TotalGemsEarnedNum;
}

void GameStatsManager::SetTotalGemsEarned(int value) {
  TotalGemsEarnedNum = value;
  keys::SetTotalGemsEarned(Prefs(), value);
}

int GameStatsManager::AverageGemsPerLevel() {
  const int games = TotalGamesWithGems();
  // Whole-number division: 17 gems over 5 games give 3. The test also keeps a zero count out of
  // the division.
  AverageGemsPerLevelNum = games > 0 ? TotalGemsEarned() / games : 0;
  return AverageGemsPerLevelNum;
}

void GameStatsManager::CheckGemCalculationLevel() {
  eng::Store& s = Prefs();
  // "Level" read with 0 here, unlike the race controller's default of 1.
  const bool allowed = keys::GetLevel(s, 0) >= StartGemCalculationLevel;
  SetGemCalculationAllowed(allowed);
  // Each call at or past the level overwrites the offset with the current total; a call below it
  // leaves the old offset in place.
  if (allowed) keys::SetGemGamesOffset(s, TotalGames());
}

std::string GameStatsManager::StatsString() {
  const float d = GetDifficulty();
  const float rate = CalculateWinrate();
  const int wins = WinCount();
  const int losses = LossCount();
  const int offset = keys::GetGemGamesOffset(Prefs());
  const int gemGames = TotalGamesWithGems();
  const int gems = TotalGemsEarned();
  const int average = AverageGemsPerLevel();
  // "Max ifficulty" is the label the tester display has always shown.
  return "Difficulty: " + eng::format_float(d) + "\n" +
         "Max ifficulty: " + eng::format_float(maxDifficulty) + "\n" +
         "Winrate: " + eng::format_float(rate) + "\n" + "Wins: " + std::to_string(wins) + "\n" +
         "Loss: " + std::to_string(losses) + "\n" +
         "Total games: " + std::to_string(eng::add_saturated(wins, losses)) + "\n" +
         "Gem games offset: " + std::to_string(offset) + "\n" +
         "Gem games: " + std::to_string(gemGames) + "\n" + "Total gems: " + std::to_string(gems) +
         "\n" + "Gems per level: " + std::to_string(average) + "\n";
}

// maxDifficulty is not listed because the race controller supplies it; until then the constructed
// 1 applies.
void GameStatsManager::fields(eng::FieldVisitor& v) {
  v.field("DifficultyIncreaseSpeed", DifficultyIncreaseSpeed);
  v.field("DifficultyDecreaseSpeed", DifficultyDecreaseSpeed);
  v.field("StartDifficulty", StartDifficulty);
  v.field("TargetWinrate", TargetWinrate);
  v.field("DifficultySequence", DifficultySequence);
  v.field("BotDifficultyManager", BotDifficultyManager);
  v.field("StartGemCalculationLevel", StartGemCalculationLevel);
}
