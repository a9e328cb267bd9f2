/*
 * Checks how a locale string is turned into a Language and how a Localization object serves text
 * from one table per language. The first three tests call free functions: pick_locale chooses
 * among candidate strings, while system_language and language_from_option map a string to a
 * Language. The last two build a fresh Localization, load tables from memory or from a scratch
 * directory, switch the language and read keys back. A LogCapture has to exist before the calls
 * whose warnings are checked.
 */
#include "engine/platform/localization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "trace_capture.h"

namespace eng::test {
namespace {

TEST(Localization, SystemLocalesMapToTheFourLanguages) {
  struct Case {
    const char* locale;
    Language expected;
  };
  // Chinese needs a region or script to be recognised: CN, SG and Hans give Simplified, TW, HK, MO
  // and Hant give Traditional, and a bare "zh" falls to English like an unsupported language.
  // Either separator works, and encoding or modifier suffixes do not change the result.
  const Case cases[] = {
      {"ja_JP.UTF-8", Language::Japanese},
      {"ja", Language::Japanese},
      {"ja-JP", Language::Japanese},
      {"zh_CN", Language::ChineseSimplified},
      {"zh_CN.UTF-8", Language::ChineseSimplified},
      {"zh-CN", Language::ChineseSimplified},
      {"zh_SG", Language::ChineseSimplified},
      {"zh-Hans-CN", Language::ChineseSimplified},
      {"zh_TW", Language::ChineseTraditional},
      {"zh_HK.UTF-8", Language::ChineseTraditional},
      {"zh-Hant", Language::ChineseTraditional},
      {"zh_MO", Language::ChineseTraditional},
      {"zh", Language::English},
      {"zh.UTF-8", Language::English},
      {"de_DE", Language::English},
      {"de_DE.UTF-8@euro", Language::English},
      {"en_US", Language::English},
      {"C", Language::English},
      {"POSIX", Language::English},
      {"", Language::English},
  };
  for (const Case& c : cases) EXPECT_EQ(system_language(c.locale), c.expected) << c.locale;
}

TEST(Localization, TheEnvironmentLocaleFollowsPosixPrecedence) {
  // Arguments are in order of precedence, and a null or empty one is passed over for the next.
  EXPECT_EQ(pick_locale("ja_JP.UTF-8", "de_DE", "en_US"), "ja_JP.UTF-8");
  EXPECT_EQ(pick_locale("", "zh_TW", "en_US"), "zh_TW");
  EXPECT_EQ(pick_locale(nullptr, nullptr, "zh_CN"), "zh_CN");
  // With no usable candidate the result is "C", which system_language maps to English.
  EXPECT_EQ(pick_locale(nullptr, "", nullptr), "C");
}

TEST(Localization, TheLangOptionTakesNamesOrLocales) {
  EXPECT_EQ(language_from_option("Chinese Traditional"), Language::ChineseTraditional);
  EXPECT_EQ(language_from_option("ja_JP"), Language::Japanese);
  EXPECT_EQ(language_from_option("fr"), Language::English);
  Language l;
  // Each enum value must survive the trip to its name and back. The ASSERT stops the test before l
  // is read unset.
  for (int i = 0; i < kLanguageCount; ++i) {
    ASSERT_TRUE(language_from_name(language_name(static_cast<Language>(i)), &l));
    EXPECT_EQ(l, static_cast<Language>(i));
  }
  // Names match case-sensitively, since "Japanese" itself is accepted.
  EXPECT_FALSE(language_from_name("japanese", &l));
}

TEST(Localization, MissingKeysReadAsTheKeyAndWarnOnce) {
  Localization loc;
  std::string error;
  // Only the English table holds Game.2ndPlace, so the later lookups show that a missing text
  // yields the key and not the English text.
  ASSERT_TRUE(loc.load_table(Language::English, R"({"Game.Level":"Level","Game.2ndPlace":"2nd"})", "en", &error));
  ASSERT_TRUE(loc.load_table(Language::Japanese, R"({"Game.Level":"レベル"})", "ja", &error));
  LogCapture log;
  EXPECT_EQ(loc.get("Game.Level"), "Level");
  EXPECT_TRUE(loc.set_language("Japanese"));
  EXPECT_EQ(loc.language(), Language::Japanese);
  EXPECT_EQ(loc.language_name(), "Japanese");
  EXPECT_EQ(loc.get("Game.Level"), "レベル");
  EXPECT_EQ(loc.get("Game.2ndPlace"), "Game.2ndPlace");
  EXPECT_EQ(loc.get("Game.2ndPlace"), "Game.2ndPlace");
  EXPECT_FALSE(loc.has("Game.2ndPlace"));
  // The warning is given once per key and language, so switching makes the same key warn again. No
  // table was loaded for this language, yet it can still be selected.
  loc.set_language(Language::ChineseSimplified);
  EXPECT_EQ(loc.get("Game.2ndPlace"), "Game.2ndPlace");
  // The whole log is compared, so a second warning from the repeated get, or one from has, would
  // fail here.
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{
                {LogLevel::Warning, "Localization: no text for 'Game.2ndPlace' in Japanese"},
                {LogLevel::Warning, "Localization: no text for 'Game.2ndPlace' in Chinese Simplified"},
            }));
  log.clear();
  EXPECT_FALSE(loc.set_language("Klingon"));
  // A rejected name leaves the current language in place.
  EXPECT_EQ(loc.language(), Language::ChineseSimplified);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Localization: unknown language 'Klingon'"));
}

TEST(Localization, LoadsADirectoryAndNamesBadFiles) {
  namespace fs = std::filesystem;
  const fs::path dir = scratch_path("loc");
  // Clears what an earlier run may have left behind if it stopped before the cleanup at the end.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load. Writing the same name again replaces the old content.
  auto write = [&](const char* file, const char* text) { std::ofstream(dir / file) << text; };
  write("English.json", R"({"Shop.OpenAtLevel":"Opens at level {0}"})");
  write("Chinese Traditional.json", R"({"Shop.OpenAtLevel":"等級 {0} 開放"})");

  Localization loc;
  std::string error;
  LogCapture log;
  // Two of the four tables are absent here: that costs a warning, not the load.
  ASSERT_TRUE(loc.load_directory(dir.string(), &error)) << error;
  EXPECT_TRUE(loc.has_table(Language::English));
  EXPECT_FALSE(loc.has_table(Language::Japanese));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Localization: no table " + (dir / "Japanese.json").string()));
  loc.set_language(Language::ChineseTraditional);
  EXPECT_EQ(loc.get("Shop.OpenAtLevel"), "等級 {0} 開放");

  // A file that exists but is malformed fails the load, and the error starts with its path. The
  // three variants are a wrong value type, an unterminated string and a valid array where an
  // object is expected.
  write("Japanese.json", R"({"Game.Level": 3})");
  EXPECT_FALSE(loc.load_directory(dir.string(), &error));
  EXPECT_EQ(error, (dir / "Japanese.json").string() + ": /Game.Level: expected a text");
  write("Japanese.json", R"({"Game.Level": "レベ)");
  EXPECT_FALSE(loc.load_directory(dir.string(), &error));
  EXPECT_EQ(error, (dir / "Japanese.json").string() + ": not valid JSON");
  write("Japanese.json", R"(["Game.Level"])");
  EXPECT_FALSE(loc.load_directory(dir.string(), &error));
  EXPECT_EQ(error, (dir / "Japanese.json").string() + ": expected an object of key -> text");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace eng::test
