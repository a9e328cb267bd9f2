// Language-dependent scene objects (see LocalizedObjects.h).
#include "game/settings/LocalizedObjects.h"

#include "game/race/SceneObjects.h"

void LocalizedObjects::Apply(eng::Language language) {
  if (Settings.empty()) return;
  const std::vector<eng::Ref<eng::Object>>* matched = nullptr;
  for (const LocalizedObjectSettings& s : Settings) {
    if (s.Language != language)
      SetShown(s.Objects, false);
    else
      matched = &s.Objects;
  }
  // An earlier entry for the same language keeps whatever its objects were: only the last match
  // is shown.
  if (matched) {
    SetShown(DefaultObjects, false);
    SetShown(*matched, true);
  } else {
    SetShown(DefaultObjects, true);
  }
}
