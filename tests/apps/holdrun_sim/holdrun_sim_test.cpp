// The balancing tool as a designer runs it: its argument errors, the same CSV from the same seed
// whatever the number of workers, a season that carries one store from race to race, the CSV's
// columns, the charts, and a broken track reported in the same words as level-check.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/holdrun-sim/SimResults.h"
#include "engine/render/gl_context.h"
#include "engine/store/store.h"
#include "tests/command_scratch.h"
#include "tests/machine_needs.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(HOLDRUN_SOURCE_DIR) / "content";

using test_support::Quote;
using test_support::ReadFile;
using test_support::Result;

struct HoldrunSim : test_support::CommandScratch {
  HoldrunSim() : CommandScratch("holdrun_sim") {}
  Result Sim(const std::vector<std::string>& args, const std::string& env = "") {
    return Run(HOLDRUN_SIM_BINARY, args, env);
  }

  std::vector<sim::RaceRow> Rows(const fs::path& csv) {
    std::vector<sim::RaceRow> rows;
    std::string why;
    EXPECT_TRUE(sim::ReadCsv(csv.string(), &rows, &why)) << why;
    return rows;
  }
};

TEST_F(HoldrunSim, BadArgumentsExitTwoAndSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string nowhere = (dir / "no" / "such" / "folder" / "races.csv").string();
  const Case cases[] = {
      {{"--races", "2", "--player", "Champion"},
       "--player wants a profile name (Perfect, AlmostPerfect, Normal, NotNormal, Stupid, Idiot, "
       "NonStop, "},
      {{"--races", "2", "--player", "err=1.5,delay=0.2"},
       "--player err= wants a chance from 0 to 1, got '1.5'"},
      {{"--races", "2", "--player", "err=0.1"}, "--player wants both err=P and delay=S"},
      {{"--races", "2", "--player", "err=0.1,delay=0.2,speed=3"},
       "--player wants err=P,delay=S[,wait=W] (each once)"},
      {{"--races", "2", "--levels", "5-2"},
       "--levels wants A-B with 1 <= A <= B <= 1000000 (or one level A), got '5-2'"},
      {{"--races", "2", "--levels", "0-3"}, "--levels wants A-B"},
      {{"--races", "2", "--levels", "three"}, "--levels wants A-B"},
      {{"--races", "0"}, "--races wants a whole number of races from 1 to 1000000, got '0'"},
      {{"--races", "-4"}, "--races wants a whole number of races"},
      {{"--season", "0"}, "--season wants a whole number of races from 1"},
      {{"--races", "2", "--seasons", "3"}, "--seasons goes with --season N"},
      {{"--races", "2", "--jobs", "0"}, "--jobs wants a whole number of workers from 1 to 1024"},
      {{"--races", "2", "--seed", "-1"}, "--seed wants a whole number from 0 to 4294967295"},
      {{"--races", "2", "--bots", "Normal"}, "--bots wants LEFT,RIGHT (two profile names"},
      {{"--races", "2", "--csv", nowhere}, "--csv: cannot write " + nowhere + ": "},
      {{"--races", "2", "--store", (dir / "missing.sqlite").string()},
       "--store: no store file at "},
      {{"--compare", (dir / "missing.csv").string(), "--report", dir.string()},
       "--compare: no CSV file at "},
      {{}, "say what to run: --races N or --season N"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Result r = Sim(c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("holdrun-sim: " + c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Both modes at once is CLI11's own refusal.
  EXPECT_EQ(Sim({"--races", "2", "--season", "2"}).exit_code, 2);
  EXPECT_EQ(Sim({"--help"}).exit_code, 0);
}

// The same command gives the same CSV whatever the number of workers: each race's seed comes from
// the run's seed and the race's index, and each race starts in a world emptied of the last one.
TEST_F(HoldrunSim, TheSameSeedGivesTheSameCsvWithOneOrThreeWorkers) {
  const std::vector<std::string> args = {
      "--races", "3", "--levels", "3-4", "--player", "middling", "--seed", "7", "--no-progress"};
  std::vector<std::string> one = args, three = args;
  one.insert(one.end(), {"--jobs", "1", "--csv", (dir / "one.csv").string()});
  three.insert(three.end(), {"--jobs", "3", "--csv", (dir / "three.csv").string()});
  const Result a = Sim(one);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  const Result b = Sim(three);
  ASSERT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(ReadFile(dir / "one.csv"), ReadFile(dir / "three.csv"));

  // The CSV: its header, then one row per race in race order, cycling through the levels.
  const std::string text = ReadFile(dir / "one.csv");
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "player,season,race,level,track,left_bot,right_bot,sequence,outcome,winner,race_time,"
            "player_finish_time,player_cuts,gems,difficulty_before,difficulty_after,wins,losses,"
            "target_winrate");
  const std::vector<sim::RaceRow> rows = Rows(dir / "one.csv");
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("race " + std::to_string(i));
    const sim::RaceRow& r = rows[i];
    EXPECT_EQ(r.player, "middling");
    EXPECT_EQ(r.season, -1);
    EXPECT_EQ(r.race, static_cast<int>(i));
    EXPECT_EQ(r.level, 3 + static_cast<int>(i) % 2);
    EXPECT_EQ(r.track, r.level);
    // A fresh store: the first entry of the opening sequence, at the start difficulty.
    EXPECT_EQ(r.sequence, 0);
    EXPECT_EQ(r.leftBot, "TutorialBot");
    EXPECT_EQ(r.rightBot, "TutorialBot");
    EXPECT_FLOAT_EQ(r.difficultyBefore, 0.7f);
    EXPECT_FLOAT_EQ(r.targetWinrate, 0.65f);
    ASSERT_NE(r.outcome, "timeout");
    EXPECT_EQ(r.wins + r.losses, 1) << "each race counted once, from the same start";
    EXPECT_EQ(r.outcome == "win", r.wins == 1);
    EXPECT_EQ(r.outcome == "win", r.winner == "player");
    EXPECT_GT(r.raceTime, 10.0);
    if (r.outcome == "win") {
      EXPECT_DOUBLE_EQ(r.playerFinishTime, r.raceTime);
      EXPECT_GE(r.gems, 10) << "the line's gems at least";
    }
  }
  // The summary names the model and its levels.
  EXPECT_NE(a.out.find("middling: 3 single races, win rate "), std::string::npos) << a.out;
}

// A season keeps one store: after a win the player presses NEXT (the next level), after a loss
// the lose screen's restart, which counts the loss; the difficulty moves as the counts say.
TEST_F(HoldrunSim, ASeasonCarriesTheStoreFromRaceToRace) {
  // Past the opening sequence, with 3 wins and a loss (a win rate of 0.75) at difficulty 0.5.
  const fs::path start = dir / "start.sqlite";
  {
    std::unique_ptr<eng::Store> s = eng::Store::open(start, nullptr);
    ASSERT_TRUE(s);
    s->set_int("sequenialDifficultyIndex", 5);
    s->set_float("botDifficulty", 0.5f);
    s->set_int("WinCount", 3);
    s->set_int("LossCount", 1);
    ASSERT_TRUE(s->flush(std::chrono::milliseconds(2000)));
  }
  const std::vector<std::string> common = {
      "--season", "2", "--levels", "3", "--store", start.string(), "--no-progress"};
  // A perfect player against the weakest bots wins twice: the win rate stays above the target,
  // so each win raises the difficulty by 0.1 up to the race's ceiling of 0.6.
  std::vector<std::string> winner = common;
  winner.insert(winner.end(), {"--player", "Perfect", "--bots", "Idiot,Idiot", "--csv",
                               (dir / "wins.csv").string()});
  const Result w = Sim(winner);
  ASSERT_EQ(w.exit_code, 0) << w.err;
  const std::vector<sim::RaceRow> wins = Rows(dir / "wins.csv");
  ASSERT_EQ(wins.size(), 2u);
  for (const sim::RaceRow& r : wins) ASSERT_EQ(r.outcome, "win") << "race " << r.race;
  EXPECT_EQ(wins[0].level, 3);
  EXPECT_EQ(wins[1].level, 4) << "NEXT leads to the next level";
  EXPECT_FLOAT_EQ(wins[0].difficultyBefore, 0.5f);
  EXPECT_NEAR(wins[0].difficultyAfter, 0.6f, 1e-6);  // 4 of 5 won: 0.5 + 0.1
  EXPECT_NEAR(wins[1].difficultyBefore, 0.6f, 1e-6);
  EXPECT_NEAR(wins[1].difficultyAfter, 0.6f, 1e-6);  // 0.7, held at the ceiling
  EXPECT_EQ(wins[0].wins, 4);
  EXPECT_EQ(wins[1].wins, 5);
  EXPECT_EQ(wins[1].losses, 1);

  // The weakest player against perfect bots loses twice: at or below the target each counted
  // loss takes 0.2 off, and the restart replays the same level.
  std::vector<std::string> loser = common;
  loser.insert(loser.end(), {"--player", "Idiot", "--bots", "Perfect,Perfect", "--csv",
                             (dir / "losses.csv").string()});
  const Result l = Sim(loser);
  ASSERT_EQ(l.exit_code, 0) << l.err;
  const std::vector<sim::RaceRow> losses = Rows(dir / "losses.csv");
  ASSERT_EQ(losses.size(), 2u);
  for (const sim::RaceRow& r : losses) {
    ASSERT_EQ(r.outcome, "lose") << "race " << r.race;
    EXPECT_EQ(r.level, 3) << "the lose screen's restart replays the level";
    EXPECT_NE(r.winner, "player");
    EXPECT_GT(r.raceTime, 10.0) << "the first bot's finish";
    EXPECT_LT(r.playerFinishTime, 0.0);
  }
  EXPECT_EQ(losses[0].losses, 2);
  EXPECT_NEAR(losses[0].difficultyAfter, 0.3f, 1e-6);  // 3 of 5 won: 0.5 - 0.2
  EXPECT_NEAR(losses[1].difficultyBefore, 0.3f, 1e-6);
  EXPECT_EQ(losses[1].losses, 3);
  EXPECT_NEAR(losses[1].difficultyAfter, 0.1f, 1e-6);  // 3 of 6: 0.3 - 0.2
  EXPECT_EQ(losses[1].wins, 3);

  // The store the season started from is only read.
  std::unique_ptr<eng::Store> s = eng::Store::open(start, nullptr);
  EXPECT_EQ(s->get_int("LossCount"), 1);
}

// Earlier runs' CSVs are charted without racing; each chart is a picture with something drawn,
// and a file that is not such a CSV is refused with its line.
TEST_F(HoldrunSim, ChartsComeFromEarlierCsvs) {
  std::string csv = sim::CsvHeader() + "\n";
  for (int race = 0; race < 12; ++race) {
    sim::RaceRow r;
    r.player = race % 2 ? "weak" : "strong";
    r.season = 0;
    r.race = race / 2;
    r.level = 1 + race / 4;
    r.track = r.level;
    r.leftBot = "Normal";
    r.rightBot = "Stupid";
    r.outcome = race % 3 ? "win" : "lose";
    r.winner = r.outcome == "win" ? "player" : "left";
    r.raceTime = 25.0 + race;
    r.playerCuts = race % 3;
    r.difficultyBefore = 0.1f * static_cast<float>(race % 5);
    r.difficultyAfter = r.difficultyBefore;
    r.wins = race;
    r.losses = race / 2;
    r.targetWinrate = 0.65f;
    csv += sim::CsvLine(r) + "\n";
  }
  std::ofstream(dir / "earlier.csv") << csv;
  const fs::path report = dir / "report";
  const Result r = Sim({"--compare", (dir / "earlier.csv").string(), "--report", report.string()});
  if (r.exit_code != 0 && r.err.find("cannot read DejaVu Sans") != std::string::npos)
    HOLDRUN_SKIP_OR_FAIL() << r.err;
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("weak: 6 races in 1 season"), std::string::npos) << r.out;
  for (const char* name : {"winrate_per_level.png", "difficulty_season.png",
                           "race_length_per_level.png", "cuts_per_race.png"}) {
    SCOPED_TRACE(name);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(eng::read_png((report / name).string(), &w, &h, rgba));
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(h, 700);
    size_t inked = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) inked += rgba[i] < 128 ? 1 : 0;
    EXPECT_GT(inked, 2000u) << "axes, bars or lines and text";
    EXPECT_NE(r.out.find((report / name).string()), std::string::npos) << r.out;
  }

  std::ofstream(dir / "bad.csv") << sim::CsvHeader() << "\nweak,0,0,1,1,Normal,Stupid,-1,draw";
  const Result bad = Sim({"--compare", (dir / "bad.csv").string(), "--report", report.string()});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("holdrun-sim: --compare: " + (dir / "bad.csv").string() +
                         ":2: expected 19 fields, got 9"),
            std::string::npos)
      << bad.err;
}

// A track that does not load stops level-check and the balancing tool with the same words: both
// load their tracks through the game's one function for it.
TEST_F(HoldrunSim, ABrokenTrackFailsLikeInLevelCheck) {
  const fs::path copy = dir / "content";
  fs::copy(kContent, copy, fs::copy_options::recursive);
  const fs::path track = copy / "tracks" / "track01.json";
  std::string text = ReadFile(track);
  const std::string from = R"({"at": 30, "name": "Obstacle Slot")";
  ASSERT_NE(text.find(from), std::string::npos) << "the shipped track changed";
  text.replace(text.find(from), from.size(), R"({"at": "nan", "name": "Obstacle Slot")");
  std::ofstream(track, std::ios::binary) << text;
  const std::string line = (copy / "").string() +
                           "tracks/track01.json:/segments/0/zones/1/at: expected a finite "
                           "number, got nan\n";

  const Result check = Run(LEVEL_CHECK_BINARY, {copy.string()});
  EXPECT_EQ(check.exit_code, 2);
  EXPECT_NE(check.err.find(line), std::string::npos) << check.err;

  const Result sim =
      Sim({"--races", "1", "--no-progress"}, "HOLDRUN_CONTENT=" + Quote(copy.string()));
  EXPECT_EQ(sim.exit_code, 2);
  EXPECT_NE(sim.err.find(line), std::string::npos) << sim.err;
  EXPECT_NE(sim.err.find("holdrun-sim: 1 problem in the tracks of " + copy.string()),
            std::string::npos)
      << sim.err;
  // Every track line the tool prints is one of level-check's.
  std::istringstream lines(sim.err);
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind((copy / "tracks").string(), 0) == 0) {
      EXPECT_NE(check.err.find(l + "\n"), std::string::npos) << l;
    }
  }
}

}  // namespace
