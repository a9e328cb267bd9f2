// What the game hands the app: its component types, its three scenes from
// content/, the launch options meant for tests and tuning (--level, --bots),
// and the per-frame state line of the trace.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"

void RegisterGameTypes(eng::TypeRegistry& types);

// content/ of this checkout, or $HOLDRUN_CONTENT when set.
std::string DefaultContentDir();

// The game's content in one world: types, templates and the scenes by build
// index. Load checks every scene file before the first frame, so a bad file
// stops the game at once with every problem listed.
class GameContent {
 public:
  explicit GameContent(eng::World& world);
  bool Load(const std::string& content_dir, std::vector<std::string>* errors);
  eng::TemplateLibrary& templates() { return *library_; }
  eng::TypeRegistry& types() { return types_; }

 private:
  eng::World& world_;
  eng::TypeRegistry types_;
  std::unique_ptr<eng::TemplateLibrary> library_;
};

// Sets "Level", "Cycled Level", "True Saved Level" and "Cycled Saved Level"
// to level n, as the developer menu's level steps would.
void SetLevelCounters(int level);

// "Perfect,NonStop": the bots' profiles, instead of the difficulty choice.
bool SetForcedBotProfiles(const std::string& text);
const std::optional<std::pair<std::string, std::string>>& ForcedBotProfiles();

// "Perfect": the player's runner is driven by the bot driver on that profile
// (tests, tuning and the balancing tools); it also passes the start gate by
// itself. Empty text clears it. False for a name that is no profile level.
bool SetAutoplayProfile(const std::string& text);
const std::optional<std::string>& AutoplayProfile();

// A "state" line with every runner's progress.
void TraceState();
// What TraceState writes: the runners and the configured obstacles as JSON members
// ("\"runners\":[...],\"obstacles\":[...]").
std::string RaceStateMembers();
// For tools and page tests that play as the player would: the next obstacle the player has not
// passed, as a JSON object {"obstacle": its index in track order or -1, "waitFrom", "waitTo": the
// stretch (in the runner's overall distance) where a careful runner waits for it, "endDistance":
// where it is passed, "safeNow": whether its loop lets a runner start through it now}.
std::string PlayerPassAdvice();
// The same advice as a record, for tools that ask every frame, with the player's own overall
// distance beside it (0 while there is no player's runner).
struct PassAdvice {
  int obstacle = -1;
  float waitFrom = 0.0f;
  float waitTo = 0.0f;
  float endDistance = 0.0f;
  bool safeNow = true;
  float playerDistance = 0.0f;
};
PassAdvice PlayerPassAdviceRecord();
