// One race's result, the CSV that holds one row per race, and the summary table.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace sim {

struct RaceRow {
  // The player model's name (SimOptions' PlayerSpec::name).
  std::string player;
  // The season the race belongs to, counted from 0; -1 for a single race.
  int season = -1;
  // The race's index: in its season, or in the run of single races.
  int race = 0;
  // The user level the race counted as, and the track index it was run on.
  int level = 0;
  int track = 0;
  std::string leftBot;
  std::string rightBot;
  // The opening sequence's entry that chose the bots, or -1 when a difficulty band did.
  int sequence = -1;
  // "win", "lose" or "timeout".
  std::string outcome;
  // Who finished first: "player", "left", "right", or empty when nobody did.
  std::string winner;
  // Seconds from the start to the first finisher, and to the player's own finish; < 0 for none.
  double raceTime = -1.0;
  double playerFinishTime = -1.0;
  int playerCuts = 0;
  int gems = 0;
  // The stored difficulty ("botDifficulty") the bots were chosen with, and after the race was
  // counted (a win at once, a loss by the restart that counts it).
  float difficultyBefore = 0.0f;
  float difficultyAfter = 0.0f;
  // The stored win and loss counts after the race was counted.
  int wins = 0;
  int losses = 0;
  // The game scene's target win rate (GameStatsManager's TargetWinrate).
  float targetWinrate = 0.0f;
};

// The CSV's first line.
std::string CsvHeader();
// One row as a CSV line (no line end). Texts are quoted when they hold a comma or a quote.
std::string CsvLine(const RaceRow& row);
// Reads a line written by CsvLine; false with the reason (which field, what is wrong).
bool ParseCsvLine(const std::string& line, RaceRow* row, std::string* why);
// Writes the header and every row; false with the reason.
bool WriteCsv(const std::string& path, const std::vector<RaceRow>& rows, std::string* why);
// Appends the rows of a CSV written by WriteCsv; false with "file:line: what is wrong".
bool ReadCsv(const std::string& path, std::vector<RaceRow>* rows, std::string* why);

// The summary table: per player model, per level (or block of levels when there are many): races,
// win rate, mean race length, mean cuts and gems; for seasons also how the win rate and the
// difficulty settled.
void PrintSummary(std::FILE* out, const std::vector<RaceRow>& rows);

}  // namespace sim
