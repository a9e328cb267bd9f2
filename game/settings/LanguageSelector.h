// Picks the language the game shows, once, when the loading scene is built: Japanese, Chinese
// Simplified or Chinese Traditional when the system asks for one of them, English for any other.
// The app loads the tables from content/loc/ and sets the localization service's language from the
// system locale (or --lang) before the first scene, so that is the system language read here.
//
// Scenes are authored with their English texts; every scene built after the choice has those texts
// replaced by the chosen language's (a text that is exactly an English table entry takes that key's
// translation). Texts the code sets later come from keys directly.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/platform/localization.h"

namespace eng {
class World;

template <>
struct EnumNames<Language> {
  static const EnumNameList& get() {
    static const EnumNameList names = {
        {"English", 0}, {"Japanese", 1}, {"ChineseSimplified", 2}, {"ChineseTraditional", 3}};
    return names;
  }
};
}  // namespace eng

class LanguageSelector : public eng::Component {
  ENG_COMPONENT(LanguageSelector)
 public:
  eng::Language selectedLanguage = eng::Language::English;
  std::string selectedLanguageString = "English";

  // The game's language as the system-language value, next to the service's language name.
  // LocalizedObjects compares against it.
  static eng::Language LanguageEnum;

  // Sets the localization service's language by name and records it here.
  void SetLocalization(const std::string& name);

  // Replaces every Text in the world that reads exactly like an English table entry with that
  // key's text in the current language.
  static void TranslateSceneTexts(eng::World& world);

  void fields(eng::FieldVisitor& v) override {
    v.field("selectedLanguage", selectedLanguage);
    v.field("selectedLanguageString", selectedLanguageString);
  }

 protected:
  void on_create() override;
};
