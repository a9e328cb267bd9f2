// Language-dependent scene objects (see LocalizedObjects.h).
#include "game/settings/LocalizedObjects.h"

namespace {

void SetShown(const std::vector<eng::Ref<eng::Object>>& objects, bool shown) {
  for (const auto& ref : objects)
    if (eng::Object* o = ref.get()) o->set_active(shown);
}

}  // namespace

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
