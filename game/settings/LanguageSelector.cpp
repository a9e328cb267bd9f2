// The language choice at start and the translation of authored scene texts (see
// LanguageSelector.h).
#include "game/settings/LanguageSelector.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/services.h"
#include "engine/ui/text.h"

eng::Language LanguageSelector::LanguageEnum = eng::Language::English;

namespace {

// Authored texts are looked up under this prefix: "Scene.HOLD TO RUN" holds the translation of a
// scene text that reads "HOLD TO RUN".
constexpr const char* kSceneTextPrefix = "Scene.";

// A named type, so that a second LanguageSelector (another boot in the same world) finds the hook
// already there instead of adding another.
struct TranslateOnSceneLoad {
  eng::World* world;
  void operator()(int) const { LanguageSelector::TranslateSceneTexts(*world); }
};

}  // namespace

void LanguageSelector::on_create() {
  const eng::Localization& loc = *eng::services().localization;
  LanguageEnum = loc.language();
  switch (LanguageEnum) {
    case eng::Language::Japanese: SetLocalization("Japanese"); break;
    case eng::Language::ChineseSimplified: SetLocalization("Chinese Simplified"); break;
    case eng::Language::ChineseTraditional: SetLocalization("Chinese Traditional"); break;
    default:
      SetLocalization("English");
      LanguageEnum = eng::Language::English;
      break;
  }

  auto& hooks = world().hooks().scene_loaded;
  bool hooked = false;
  for (const auto& h : hooks)
    if (const auto* t = h.target<TranslateOnSceneLoad>(); t && t->world == &world()) hooked = true;
  if (!hooked) hooks.push_back(TranslateOnSceneLoad{&world()});
  // This scene is being built right now; its load hook has not run yet, but the objects created
  // before this one would otherwise wait for the next scene.
  TranslateSceneTexts(world());
}

void LanguageSelector::SetLocalization(const std::string& name) {
  eng::Localization& loc = *eng::services().localization;
  loc.set_language(std::string_view(name));
  selectedLanguage = loc.language();
  selectedLanguageString = loc.language_name();
}

void LanguageSelector::TranslateSceneTexts(eng::World& world) {
  const eng::Localization& loc = *eng::services().localization;
  for (eng::Object* root : world.roots())
    for (eng::Text* text : root->get_all_in_children<eng::Text>(true)) {
      const std::string key = kSceneTextPrefix + text->text;
      if (!text->text.empty() && loc.has(key)) text->set_text(loc.get(key));
    }
}
