// The language choice at start, the translation of authored scene texts, the objects shown per
// language, and the four shipped tables against every text the scenes show.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/text.h"
#include "game/race/GameSetup.h"
#include "game/settings/LanguageSelector.h"
#include "game/settings/LocalizedObjects.h"

namespace {

using eng::Language;

// Members are built in declaration order and destroyed in reverse, so the scope can take the
// address of `loc`, and the world goes before the scope and the tables it reads through it.
struct Languages : ::testing::Test {
  eng::Localization loc;
  eng::ServicesScope scope{eng::Services{nullptr, nullptr, &loc, nullptr}};
  eng::World w;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(loc.load_directory(DefaultContentDir() + "/loc", &error)) << error;
    // The choice is static and outlives a test, so it is put back to English here; otherwise one
    // test's language would leak into the next.
    LanguageSelector::LanguageEnum = Language::English;
  }
  // What the app does at start with the system locale, then the loading scene's selector.
  LanguageSelector* start_with_locale(const char* locale) {
    // The language has to be set before the selector is added: the tests read the selector's
    // choice as soon as `add` returns, with no frame run between.
    loc.set_language(eng::system_language(locale));
    return w.create_object("LanguageSelector")->add<LanguageSelector>();
  }
  eng::Text* text(const std::string& s, eng::Object* parent = nullptr) {
    auto* t = w.create_object("Text", parent)->add<eng::Text>();
    t->text = s;
    return t;
  }
};

TEST_F(Languages, TheSystemLanguagePicksOneOfFourAndEverythingElseIsEnglish) {
  struct Case {
    const char* locale;
    Language language;
    const char* name;
    const char* level;
  };
  // German is not among the four, so it falls back to English, while Chinese is split by its
  // region. The list mixes locales with and without an encoding suffix; both forms must be
  // understood.
  const Case cases[] = {
      {"de_DE.UTF-8", Language::English, "English", "Level"},
      {"ja_JP.UTF-8", Language::Japanese, "Japanese", "レベル"},
      {"zh_CN", Language::ChineseSimplified, "Chinese Simplified", "关卡"},
      {"zh_TW", Language::ChineseTraditional, "Chinese Traditional", "關卡"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Each pass adds one more selector to the same world, so the static choice must follow the
    // newest one and not stay with the first.
    LanguageSelector* s = start_with_locale(c.locale);
    EXPECT_EQ(s->selectedLanguage, c.language);
    EXPECT_EQ(s->selectedLanguageString, c.name);
    EXPECT_EQ(LanguageSelector::LanguageEnum, c.language);
    // These names also name the table files, as in "Chinese Simplified.json", so a changed
    // spelling has to change in both places.
    EXPECT_EQ(loc.language_name(), c.name);
    EXPECT_EQ(loc.get("Game.Level"), c.level);
  }
  LanguageSelector* s = start_with_locale("ja_JP");
  s->SetLocalization("Chinese Traditional");
  EXPECT_EQ(s->selectedLanguage, Language::ChineseTraditional);
  EXPECT_EQ(s->selectedLanguageString, "Chinese Traditional");
}

TEST_F(Languages, AuthoredTextsTakeTheChosenLanguageInThisSceneAndTheNextOnes) {
  // The texts must exist before the selector does, since these are translated while it is being
  // added.
  eng::Text* hold = text("HOLD TO RUN");
  eng::Object* hidden = w.create_object("Hidden");
  eng::Text* next = text("NEXT", hidden);
  hidden->set_active(false);
  // A number and an empty text hold no words, so both must come through unchanged rather than turn
  // into a key or a blank.
  eng::Text* number = text("0");
  eng::Text* empty = text("");
  start_with_locale("ja_JP");
  EXPECT_EQ(hold->text, "長押しで走る");
  EXPECT_EQ(next->text, "次へ") << "screens that start hidden are translated too";
  EXPECT_EQ(number->text, "0");
  EXPECT_EQ(empty->text, "");

  // This scene's text is created after the selector has done its first pass, so only its
  // scene-loaded hook can translate it.
  w.register_scene(1, "Next", [](eng::World& world) {
    world.create_object("Retry")->add<eng::Text>()->text = "TRY AGAIN";
  });
  w.load_scene(1);
  w.frame(1.0f / 60.0f);
  ASSERT_EQ(w.active_scene(), 1);
  eng::Object* retry = w.find_object("Retry");
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->get<eng::Text>()->text, "もう一度");

  // A second selector (the loading scene built again) does not translate twice or hook twice.
  const size_t hooks = w.hooks().scene_loaded.size();
  // The text is already Japanese, so a second pass must leave it alone. The hook count is compared
  // as well, because a hook added on each visit to the loading scene would pile up unnoticed.
  w.create_object("Again")->add<LanguageSelector>();
  EXPECT_EQ(w.hooks().scene_loaded.size(), hooks);
  EXPECT_EQ(retry->get<eng::Text>()->text, "もう一度");
}

TEST_F(Languages, LocalizedObjectsShowTheLastMatchAndOtherwiseTheDefaults) {
  eng::Object* fallback = w.create_object("Default");
  eng::Object* ja = w.create_object("Ja");
  eng::Object* tc_first = w.create_object("TcFirst");
  eng::Object* tc_last = w.create_object("TcLast");
  eng::Object* doomed = w.create_object("Doomed");
  auto* lo = w.create_object("Localized")->add<LocalizedObjects>();
  // The empty reference checks that a default slot with nothing in it is stepped over.
  lo->DefaultObjects = {fallback, eng::Ref<eng::Object>()};
  lo->Settings = {{Language::Japanese, {ja, doomed}},
                  {Language::ChineseTraditional, {tc_first}},
                  {Language::ChineseTraditional, {tc_last}}};
  // Destroyed only after the settings refer to it, so the Japanese entry ends in a dead reference
  // that `Apply` has to pass without harm to `ja` before it.
  w.destroy_now(doomed);

  struct Case {
    const char* name;
    Language language;
    bool tc_first_before;  // the earlier entry's object before start
    bool fallback, ja, tc_first, tc_last;
  };
  // With English no entry matches, so the default stays and the other three are hidden. With
  // Japanese the first entry matches, so `ja` stays and the default is hidden.
  const Case cases[] = {
      {"German device: English", Language::English, true, true, false, false, false},
      {"Japanese", Language::Japanese, true, false, true, false, false},
      // Both entries match; the earlier one's object keeps its state, whatever it was.
      {"Chinese Traditional, earlier shown", Language::ChineseTraditional, true, false, false, true,
       true},
      {"Chinese Traditional, earlier hidden", Language::ChineseTraditional, false, false, false,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share their objects, so each pass starts with these shown; a false in the table
    // can then only come from `Apply`. `tc_first` is set apart because its earlier state is part
    // of the case.
    for (eng::Object* o : {fallback, ja, tc_last}) o->set_active(true);
    tc_first->set_active(c.tc_first_before);
    lo->Apply(c.language);
    EXPECT_EQ(fallback->active_self(), c.fallback);
    EXPECT_EQ(ja->active_self(), c.ja);
    EXPECT_EQ(tc_first->active_self(), c.tc_first);
    EXPECT_EQ(tc_last->active_self(), c.tc_last);
  }

  lo->Settings.clear();
  // Hidden first, so that an `Apply` which fell back to the defaults on an empty list would switch
  // it on and be caught.
  fallback->set_active(false);
  lo->Apply(Language::English);
  EXPECT_FALSE(fallback->active_self()) << "no settings: nothing changes";
}

TEST_F(Languages, StartUsesTheChosenLanguage) {
  eng::Object* fallback = w.create_object("Default");
  eng::Object* sc = w.create_object("Sc");
  eng::Object* holder = w.create_object("Holder");
  // The holder is inactive while its component is added and filled, so the component cannot start
  // with empty lists or before the language is chosen.
  holder->set_active(false);
  auto* lo = holder->add<LocalizedObjects>();
  lo->DefaultObjects = {fallback};
  lo->Settings = {{Language::ChineseSimplified, {sc}}};
  start_with_locale("zh_CN");
  holder->set_active(true);
  w.frame(1.0f / 60.0f);
  // Nothing here calls `Apply`, so the default being hidden shows that the component did so itself
  // when it started.
  EXPECT_FALSE(fallback->active_self());
  EXPECT_TRUE(sc->active_self());
}

// Every table has every key, and every worded text the scenes show has a translation.
TEST(LanguageTables, CoverEveryKeyAndEveryAuthoredSceneText) {
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    // Comments in the files are allowed. A missing or malformed file makes the parser throw, which
    // fails the test instead of passing as an empty table.
    return nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
  };
  const std::string dir = DefaultContentDir();
  const nlohmann::json english = read(dir + "/loc/English.json");
  for (const char* language : {"Japanese", "Chinese Simplified", "Chinese Traditional"}) {
    const nlohmann::json table = read(dir + "/loc/" + std::string(language) + ".json");
    // Equal sizes together with the key check below mean equal key sets: a key that only the
    // translation has would show up here.
    EXPECT_EQ(table.size(), english.size()) << language;
    for (const auto& [key, value] : english.items()) {
      // This must stop the test, because indexing a const JSON object with a missing key is
      // undefined.
      ASSERT_TRUE(table.contains(key)) << language << " lacks " << key;
      EXPECT_FALSE(table[key].get<std::string>().empty()) << language << " " << key;
    }
  }
  for (const auto& [key, value] : english.items())
    if (key.rfind("Scene.", 0) == 0) {
      // Six is the length of "Scene.", so "Scene.TRY AGAIN" must hold "TRY AGAIN".
      EXPECT_EQ(value, key.substr(6)) << "a scene key names its English text";
    }

  // The game's name and the developer menu's labels stay in English; numbers and one-letter
  // icons are not words.
  const std::set<std::string> untranslated = {"HOLDRUN", "TEST COHORT"};
  // A `std::function`, since the lambda has to call itself by name at every depth of the scene
  // tree.
  std::function<void(const nlohmann::json&, const std::string&)> walk =
      [&](const nlohmann::json& j, const std::string& scene) {
        if (j.is_object()) {
          if (auto it = j.find("text"); it != j.end() && it->is_string()) {
            const std::string t = it->get<std::string>();
            int letters = 0;
            // The cast is needed because `isalpha` is undefined for negative values, which the
            // bytes of UTF-8 text can be where char is signed.
            for (char c : t) letters += std::isalpha(static_cast<unsigned char>(c)) ? 1 : 0;
            // "0" has no letters and "X" has one, so both are skipped; "NEXT" has four and needs
            // the key "Scene.NEXT". Exceptions match the whole text, not a part of it.
            if (letters >= 2 && !untranslated.count(t)) {
              EXPECT_TRUE(english.contains("Scene." + t))
                  << scene << ": \"" << t << "\" has no translation";
            }
          }
          // The walk goes on below an object that has a text, so nested children are checked too.
          for (const auto& [k, v] : j.items()) walk(v, scene);
        } else if (j.is_array()) {
          for (const auto& v : j) walk(v, scene);
        }
      };
  // The scenes are listed by hand; a new scene file is covered only once its name is added here.
  for (const char* scene : {"loading", "game", "shop"})
    walk(read(dir + "/scenes/" + scene + ".json"), scene);
}

}  // namespace
