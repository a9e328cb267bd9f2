// Repeatable races: the seed decides a whole headless race (the same seed gives the same bytes,
// another seed another race, and the two bots draw their paces apart), and one whole race of level
// 1, from start to result with a state line every frame, is pinned by the hash of its trace. Any
// change to the game's maths or to the order of work in a frame shows here, in every build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>

#include "run_game.h"

namespace scenario {
namespace {

const fs::path kPinnedHashFile =
    fs::path(HOLDRUN_SOURCE_DIR) / "tests/scenarios/golden/race_level1.hash";

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// The pinned race: a fresh player on level 1 presses at 2.5 s, lets go in front of the first
// obstacle, runs on and holds to the line, with a state line every frame until the result.
GameRun PinnedRace(Sandbox& box, const std::string& seed) {
  const std::string name = "race-" + seed + "-" + std::to_string(Sandbox::counter()++);
  std::ofstream(box / (name + ".txt")) << "2.5 press\n9 release\n10 press\n";
  return run_game(box, {"--store", (box / (name + ".store")).string(), "--seed", seed, "--lang",
                        "en", "--script", (box / (name + ".txt")).string(), "--trace-every", "1",
                        "--until", "win", "--seconds", "90"});
}

// Each bot's target speed multiplier over the world's, as the set-up logs them.
std::map<int, double> BotPaces(const GameRun& r) {
  std::map<int, double> paces;
  double world = 0.0;
  for (const auto& e : events(r, "log")) {
    const std::string text = e["text"];
    if (text.rfind("G_EWorld Speed is: ", 0) == 0) world = std::stod(text.substr(19));
    for (const int bot : {0, 2}) {
      const std::string head = "G_EPlayer " + std::to_string(bot) + " Speed is: ";
      if (text.rfind(head, 0) == 0 && !paces.count(bot))
        paces[bot] = std::stod(text.substr(head.size())) / world;
    }
  }
  return paces;
}

TEST(Determinism, TheSameSeedGivesTheSameRaceByteForByteAndAnotherSeedAnotherOne) {
  Sandbox box;
  const GameRun first = PinnedRace(box, "1");
  const GameRun again = PinnedRace(box, "1");
  const GameRun other = PinnedRace(box, "2");
  for (const GameRun* r : {&first, &again, &other}) {
    ASSERT_EQ(r->exit_code, 0) << r->err;
    ASSERT_EQ(events(*r, "win").size(), 1u) << "the race is run to its result";
  }
  EXPECT_EQ(first.trace_text, again.trace_text);
  EXPECT_NE(first.trace_text, other.trace_text);

  // Each bot is 5 to 10 % off the world speed by a coin and a draw of its own: the two bots are
  // not each other's mirror, and the seed moves them.
  const std::map<int, double> paces = BotPaces(first), others = BotPaces(other);
  ASSERT_EQ(paces.size(), 2u);
  ASSERT_EQ(others.size(), 2u);
  for (const auto* p : {&paces, &others}) {
    for (const auto& [bot, pace] : *p) {
      EXPECT_GE(std::abs(pace - 1.0), 0.05 - 1e-6) << "bot " << bot;
      EXPECT_LE(std::abs(pace - 1.0), 0.10 + 1e-6) << "bot " << bot;
    }
    EXPECT_GT(std::abs((p->at(0) - 1.0) + (p->at(2) - 1.0)), 1e-4)
        << "one coin and one draw for both bots";
  }
  EXPECT_NE(paces, others);
}

TEST(Golden, AWholeLevelOneRaceHasItsPinnedTrace) {
  std::string pinned;
  std::istringstream file(read_file(kPinnedHashFile));
  for (std::string line; std::getline(file, line);)
    if (!line.empty() && line[0] != '#') pinned = line;
  ASSERT_EQ(pinned.size(), 16u) << kPinnedHashFile << " holds no hash";

  Sandbox box;
  const GameRun r = PinnedRace(box, "1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(events(r, "win").size(), 1u);
  const std::string got = Hex(Fnv1a64(r.trace_text));
  if (got != pinned) {
    const fs::path kept = fs::current_path() / "race_level1.trace.jsonl";
    std::ofstream(kept, std::ios::binary) << r.trace_text;
    ADD_FAILURE() << "the level 1 race's trace hashes to " << got << ", pinned " << pinned << ".\n"
                  << "Its trace is kept as " << kept << ". If the change is meant, put " << got
                  << " on the last line of " << kPinnedHashFile << " and say why in the commit.";
  }
}

}  // namespace
}  // namespace scenario
