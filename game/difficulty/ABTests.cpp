#include "game/difficulty/ABTests.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/services.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

std::string CohortName(Cahort cahort) {
  for (const auto& [name, value] : eng::EnumNames<Cahort>::get())
    if (value == static_cast<int>(cahort)) return name;
  return std::to_string(static_cast<int>(cahort));
}

std::optional<Cahort> CohortFromName(std::string_view name) {
  for (const auto& [known, value] : eng::EnumNames<Cahort>::get())
    if (name == known) return static_cast<Cahort>(value);
  return std::nullopt;
}

bool ABTests::LevelSelectionShown() {
  const ABTests* m = ABManager.get();
  return m && m->ShowsLevelSelection();
}

void ABTests::on_create() {
  // A copy arriving with a reloaded loading scene must not displace the survivor, even for the
  // frame before its start removes it.
  if (!ABManager) ABManager = this;
}

void ABTests::ForceAwake() {
  // Survivors were created first, so the first one found is the original.
  const std::vector<eng::Object*> tagged = world().find_with_tag(kTag);
  for (size_t i = 1; i < tagged.size(); ++i) world().destroy(tagged[i]);
  // A duplicate leaves everything to the original: asking the service again would log and
  // write the cohort a second time.
  if (object()->destroy_pending()) return;
  ABManager = this;

  eng::Store& s = Prefs();
  onBeta = keys::GetOnBetaAB(s) != 0;
  world().keep_across_loads(object());
  idCahort = keys::GetIdCahort(s);

  if (onBeta) {
    if (loadPlayerPrefs) cahort = static_cast<Cahort>(idCahort);
    return;
  }

  cahort = static_cast<Cahort>(idCahort);
  const std::optional<std::string> reported = eng::services().ads->cohort();
  if (!reported) {
    cahort = Cahort::Control;
    return;
  }
  eng::log_info("Test cohort from the ads service: \"" + *reported + "\"");
  const std::optional<Cahort> known = CohortFromName(*reported);
  if (!known) {
    eng::log_error("Unknown test cohort \"" + *reported +
                   "\" from the ads service; keeping the stored cohort " + CohortName(cahort));
    return;
  }
  cahort = *known;
  idCahort = static_cast<int>(*known);
  keys::SetIdCahort(s, idCahort);
}

void ABTests::UpdateCahortByID(int cahortID) {
  cahort = static_cast<Cahort>(cahortID);
  idCahort = cahortID;
}
