// Shows the scene objects made for the game's language and hides the ones made for the others, at
// start: pictures with baked-in text, or the one-word place text that Japanese and Chinese replace
// with a whole phrase. Reads LanguageSelector::LanguageEnum, so a LanguageSelector must have chosen
// the language in an earlier (or the same, earlier-created) scene.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/data/fields.h"
#include "engine/platform/localization.h"
#include "game/settings/LanguageSelector.h"

struct LocalizedObjectSettings {
  eng::Language Language = eng::Language::English;
  std::vector<eng::Ref<eng::Object>> Objects;

  void fields(eng::FieldVisitor& v) {
    v.field("Language", Language);
    v.field("Objects", Objects);
  }
};

class LocalizedObjects : public eng::Component {
  ENG_COMPONENT(LocalizedObjects)
 public:
  // Shown when no setting is for the current language.
  std::vector<eng::Ref<eng::Object>> DefaultObjects;
  std::vector<LocalizedObjectSettings> Settings;

  // Applies the rules for `language` (on_start passes LanguageSelector::LanguageEnum).
  void Apply(eng::Language language);

  void fields(eng::FieldVisitor& v) override {
    v.field("DefaultObjects", DefaultObjects);
    v.field("Settings", Settings);
  }

 protected:
  void on_start() override { Apply(LanguageSelector::LanguageEnum); }
};
