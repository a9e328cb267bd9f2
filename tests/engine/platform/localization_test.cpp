/*
 * Checks how locales and option names are turned into a language, and how text tables are parsed,
 * loaded and looked up. The parser tests feed strings to parse_table and compare the exact problem
 * text. The Localization tests go through load_table or load_directory and then get, so they also
 * cover the selected language and the warnings it logs. Tests that need files write them into a
 * scratch directory first, because the loader and check_tables look for fixed names such as
 * English.json.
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

// Chinese needs a region or a script to be decided: CN, SG and Hans give Simplified, while TW, HK,
// MO and Hant give Traditional. A bare "zh" says neither, so it falls to English like an
// unsupported language or an empty string. Both '_' and '-' separate the parts, and an encoding
// suffix such as ".UTF-8" is ignored.
TEST(Localization, SystemLocalesMapToTheFourLanguages) {
  struct Case {
    const char* locale;
    Language expected;
  };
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

// The first argument that is neither null nor empty wins, so an empty string counts as unset and
// does not hide the next one. With nothing left the result is "C", which the table above maps to
// English.
TEST(Localization, TheEnvironmentLocaleFollowsPosixPrecedence) {
  EXPECT_EQ(pick_locale("ja_JP.UTF-8", "de_DE", "en_US"), "ja_JP.UTF-8");
  EXPECT_EQ(pick_locale("", "zh_TW", "en_US"), "zh_TW");
  EXPECT_EQ(pick_locale(nullptr, nullptr, "zh_CN"), "zh_CN");
  EXPECT_EQ(pick_locale(nullptr, "", nullptr), "C");
}

TEST(Localization, TheLangOptionTakesNamesOrLocales) {
  EXPECT_EQ(language_from_option("Chinese Traditional"), Language::ChineseTraditional);
  EXPECT_EQ(language_from_option("ja_JP"), Language::Japanese);
  EXPECT_EQ(language_from_option("fr"), Language::English);
  Language l;
  // The round trip casts 0 to kLanguageCount - 1, so the enum values must stay contiguous from
  // zero. The ASSERT stops the test before l is read unset if a name is not recognised.
  for (int i = 0; i < kLanguageCount; ++i) {
    ASSERT_TRUE(language_from_name(language_name(static_cast<Language>(i)), &l));
    EXPECT_EQ(l, static_cast<Language>(i));
  }
  // Names match by exact case: "Japanese" passes in the loop above and "japanese" does not.
  EXPECT_FALSE(language_from_name("japanese", &l));
}

TEST(Localization, MissingKeysReadAsTheKeyAndWarnOnce) {
  Localization loc;
  std::string error;
  // Game.2ndPlace is left out of the Japanese table on purpose. The lookups below must give the
  // key itself and not fall back to the English "2nd".
  ASSERT_TRUE(loc.load_table(Language::English, R"({"Game.Level":"Level","Game.2ndPlace":"2nd"})",
                             "en", &error));
  ASSERT_TRUE(loc.load_table(Language::Japanese, R"({"Game.Level":"レベル"})", "ja", &error));
  // Capturing starts after the tables are loaded, so the exact comparison below sees only what the
  // lookups and language switches log.
  LogCapture log;
  EXPECT_EQ(loc.get("Game.Level"), "Level");
  EXPECT_TRUE(loc.set_language("Japanese"));
  EXPECT_EQ(loc.language(), Language::Japanese);
  EXPECT_EQ(loc.language_name(), "Japanese");
  EXPECT_EQ(loc.get("Game.Level"), "レベル");
  EXPECT_EQ(loc.get("Game.2ndPlace"), "Game.2ndPlace");
  // The repeated lookup must add no second warning; the expected log holds one line for Japanese.
  EXPECT_EQ(loc.get("Game.2ndPlace"), "Game.2ndPlace");
  EXPECT_FALSE(loc.has("Game.2ndPlace"));
  // No table was loaded for this language, yet it can be selected. The key already warned about in
  // Japanese warns once more here, so the warn-once memory is kept per language and key.
  loc.set_language(Language::ChineseSimplified);
  EXPECT_EQ(loc.get("Game.2ndPlace"), "Game.2ndPlace");
  EXPECT_EQ(
      log.lines(),
      (std::vector<LogLine>{
          {LogLevel::Warning, "Localization: no text for 'Game.2ndPlace' in Japanese"},
          {LogLevel::Warning, "Localization: no text for 'Game.2ndPlace' in Chinese Simplified"},
      }));
  log.clear();
  // An unknown name is refused with a warning and the current language stays selected.
  EXPECT_FALSE(loc.set_language("Klingon"));
  EXPECT_EQ(loc.language(), Language::ChineseSimplified);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Localization: unknown language 'Klingon'"));
}

TEST(Localization, LoadsADirectoryAndNamesBadFiles) {
  namespace fs = std::filesystem;
  const fs::path dir = scratch_path("loc");
  // A failed ASSERT returns before the cleanup at the end, so files from an earlier run may still
  // be here and would change which tables are found.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before any load reads it.
  auto write = [&](const char* file, const char* text) { std::ofstream(dir / file) << text; };
  write("English.json", R"({"Shop.OpenAtLevel":"Opens at level {0}"})");
  write("Chinese Traditional.json", R"({"Shop.OpenAtLevel":"等級 {0} 開放"})");

  Localization loc;
  std::string error;
  LogCapture log;
  // Only two of the four tables exist. A missing file is a warning and not a failure, so the load
  // still succeeds.
  ASSERT_TRUE(loc.load_directory(dir.string(), &error)) << error;
  EXPECT_TRUE(loc.has_table(Language::English));
  EXPECT_FALSE(loc.has_table(Language::Japanese));
  EXPECT_TRUE(log.contains(LogLevel::Warning,
                           "Localization: no table " + (dir / "Japanese.json").string()));
  loc.set_language(Language::ChineseTraditional);
  // get returns the text as stored, with the {0} placeholder left unfilled.
  EXPECT_EQ(loc.get("Shop.OpenAtLevel"), "等級 {0} 開放");

  // Every problem of every file is listed, and the good tables load all the same.
  write("Japanese.json", "{\n  \"Game.Level\": 3\n}\n");
  // The closing brace is left out. The key fills columns 2 to 13, the colon is 14 and the text
  // with its quotes 16 to 19, so the table ends at column 20.
  write("Chinese Simplified.json", R"({"Game.Level": "关卡")");
  Localization other;
  EXPECT_FALSE(other.load_directory(dir.string(), &error));
  // Problems of several files are joined with newlines. Japanese comes ahead of Chinese Simplified
  // here, so the order is not alphabetical, unlike the list from check_tables.
  EXPECT_EQ(error,
            (dir / "Japanese.json").string() +
                ":2:17: the value of 'Game.Level' must be a text in double quotes, not a number\n" +
                (dir / "Chinese Simplified.json").string() +
                ":1:20: the table ends before its closing '}'");
  EXPECT_TRUE(other.has_table(Language::English));
  EXPECT_TRUE(other.has_table(Language::ChineseTraditional));
  EXPECT_FALSE(other.has_table(Language::Japanese));
  // A bad file leaves what was loaded for its language.
  write("Japanese.json", R"({"Game.Level": "レベル"})");
  // Both files are repaired and loaded into the same object, so it holds good tables before one
  // file is broken again.
  write("Chinese Simplified.json", R"({"Game.Level": "关卡"})");
  ASSERT_TRUE(other.load_directory(dir.string(), &error)) << error;
  write("Japanese.json", R"({"Game.Level": "レベ)");
  EXPECT_FALSE(other.load_directory(dir.string(), &error));
  other.set_language(Language::Japanese);
  // The failed reload must not have cleared or half replaced the Japanese table, so the earlier
  // text is still found.
  EXPECT_EQ(other.get("Game.Level"), "レベル");
  fs::remove_all(dir);
}

// Each way a table can be malformed gets its place (line, and column in characters) and what is
// wrong there.
TEST(LocalizationTable, ProblemsNameTheLineAndColumn) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    // A std::string and not a char pointer, because some cases hold NUL bytes; their literals
    // carry the s suffix so that the length covers them.
    std::string text;
    std::string expected;  // every problem, after "t.json:"
  };
  // The place is where the trouble starts: an unclosed text is reported at its opening quote, a
  // bad byte or escape at itself. In "a number" the key fills columns 3 to 7, the colon is 8 and
  // the value 10; counted in bytes it would be 16, as each kana takes three. A syntax error ends
  // the reading, while a value of the wrong type is skipped whole, so the '}' quoted inside the
  // value of 'a' does not close it.
  const Case cases[] = {
      {"an empty file", "  \n", "2:1: the table is empty; expected an object of key -> text"},
      {"not an object", R"(["Game.Level"])",
       "1:1: expected an object of key -> text ('{'), got '['"},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF{}",
       "1:1: the table starts with a byte-order mark; save it as UTF-8 without one"},
      {"UTF-16", "\xFF\xFE{\0}\0"s,
       "1:1: the table is UTF-16 (it starts with a UTF-16 byte-order mark); save it as UTF-8"},
      {"a key without quotes", R"({Level: "x"})", "1:2: expected a key in double quotes, got 'L'"},
      {"no colon", R"({"a" "x"})", "1:6: expected ':' after the key 'a', got '\"'"},
      {"no value", R"({"a": })", "1:7: expected the text of 'a' in double quotes, got '}'"},
      {"a missing comma", "{\n  \"a\": \"x\"\n  \"b\": \"y\"\n}",
       "3:3: expected ',' or '}' after the text of 'a', got '\"'"},
      {"a full-width comma", "{\"a\": \"x\"，\"b\": \"y\"}",
       "1:10: expected ',' or '}' after the text of 'a', got '，'"},
      {"a trailing comma", "{\"a\": \"x\",\n}",
       "1:10: a comma before the closing '}' (JSON allows none there)"},
      {"no closing brace", R"({"a": "x")", "1:10: the table ends before its closing '}'"},
      {"more after the table", "{\"a\": \"x\"}\n{}",
       "2:1: there is more after the table's closing '}': '{'"},
      {"a NUL byte after the table", "{}\0"s,
       "1:3: there is more after the table's closing '}': a NUL byte (is this a text file?)"},
      {"a text without its end", R"({"a": "レベ)", "1:7: a text without its closing '\"'"},
      {"a line break inside a text", "{\"a\": \"two\nlines\"}",
       "1:7: a text without its closing '\"' on its line"},
      {"a tab inside a text", "{\"a\": \"x\ty\"}",
       "1:9: the control character U+0009 inside a text (write it as \\u0009)"},
      {"a NUL byte inside a text", "{\"a\": \"x\0\"}"s,
       "1:9: a NUL byte inside a text (is this a text file?)"},
      {"Latin-1", "{\"a\": \"caf\xE9\"}",
       "1:11: a byte that is not UTF-8 inside a text (save the table as UTF-8)"},
      {"an overlong form", "{\"a\": \"\xC0\xAF\"}",
       "1:8: a byte that is not UTF-8 inside a text (save the table as UTF-8)"},
      {"an unknown escape", R"({"a": "C:\temp\q"})",
       "1:15: an unknown escape: 'q' after a backslash (write \\\\ for a backslash itself)"},
      {"a short \\u", R"({"a": "\u12"})", "1:8: '\\u' needs four hex digits"},
      {"an escaped NUL", R"({"a": "\u0000"})", "1:8: a NUL character (\\u0000) inside a text"},
      {"half a surrogate pair", R"({"a": "x\uD83D"})",
       "1:9: \\uD83D is the first half of a surrogate pair without the second"},
      {"the other half alone", R"({"a": "\uDE00"})",
       "1:8: \\uDE00 is the second half of a surrogate pair without the first"},
      // Columns count characters, so they match what an editor shows.
      {"a number", "{\n  \"ゲーム\": 3\n}",
       "2:10: the value of 'ゲーム' must be a text in double quotes, not a number"},
      // These are listed and reading goes on.
      {"values that are not texts",
       "{\"a\": {\"b\": [\"}\"]}, \"c\": [1, {}], \"d\": null, \"e\": true, \"f\": \"ok\"}",
       "1:7: the value of 'a' must be a text in double quotes, not an object\n"
       "t.json:1:26: the value of 'c' must be a text in double quotes, not an array\n"
       "t.json:1:40: the value of 'd' must be a text in double quotes, not null\n"
       "t.json:1:51: the value of 'e' must be a text in double quotes, not true or false"},
      {"a key written twice", "{\"a\": \"x\",\n \"b\": \"y\",\n \"a\": \"z\"}",
       "3:2: the key 'a' is written twice (first at line 1, column 2)"},
      {"an empty key", R"({"": "x"})", "1:2: an empty key"},
      {"a bad nested value", R"({"a": [1, 2}, "b": "x"})",
       "1:7: the value of 'a' must be a text in double quotes, not an array\nt.json:1:12: expected "
       "']' in the value of 'a', got '}'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts filled so that a failed parse can be seen to leave the caller's table alone, even
    // when some entries, such as "f": "ok", were good.
    TextTable table{{"kept", "as it was"}};
    std::vector<TableError> errors;
    EXPECT_FALSE(parse_table(c.text, "t.json", &table, &errors));
    std::string all;
    // Each problem prints its own file name. The check below adds "t.json:" for the first one
    // only, so cases with several problems spell it out on their later lines.
    for (const TableError& e : errors) all += (all.empty() ? "" : "\n") + to_string(e);
    EXPECT_EQ(all, "t.json:" + c.expected);
    EXPECT_EQ(table, (TextTable{{"kept", "as it was"}}));

    // The same text through load_table must give the same joined message and register no table for
    // the language.
    Localization loc;
    std::string error;
    EXPECT_FALSE(loc.load_table(Language::English, c.text, "t.json", &error));
    EXPECT_EQ(error, all);
    EXPECT_FALSE(loc.has_table(Language::English));
  }
}

TEST(LocalizationTable, ReadsEscapesAndUtf8) {
  TextTable table;
  std::vector<TableError> errors;
  // The message after the macro is evaluated only when the parse fails, so errors.at(0) does not
  // throw on the empty list of a success.
  ASSERT_TRUE(
      parse_table(" {\r\n\t\"Game.Level\" : \"レベル {0}\" ,\n \"e\": "
                  "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\\uDE00\"}\n",
                  "t.json", &table, &errors))
      << to_string(errors.at(0));
  // The pair D83D DE00 joins into U+1F600: 0x10000 + (0x3D << 10) + 0x200, which is F0 9F 98 80 in
  // UTF-8. The escaped slash reads as a plain slash.
  EXPECT_EQ(table,
            (TextTable{{"Game.Level", "レベル {0}"}, {"e", "\"\\/\b\f\n\r\té\xF0\x9F\x98\x80"}}));
  // The table still holds the two entries from above, so this shows that a successful parse
  // replaces the contents and does not add to them.
  ASSERT_TRUE(parse_table("{}", "t.json", &table, &errors));
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(errors.empty());
}

TEST(LocalizationTable, AFileFullOfProblemsListsTheFirstOnes) {
  std::string text = "{";
  for (int i = 0; i < kMaxTableErrors + 5; ++i) text += "\"k" + std::to_string(i) + "\": 1,\n";
  text += "\"last\": \"x\"}";
  TextTable table;
  std::vector<TableError> errors;
  EXPECT_FALSE(parse_table(text, "t.json", &table, &errors));
  // The limit counts real problems; one closing entry, printed without a line and column, comes on
  // top to say that the list was cut.
  ASSERT_EQ(errors.size(), static_cast<size_t>(kMaxTableErrors + 1));
  EXPECT_EQ(to_string(errors[kMaxTableErrors - 1]),
            "t.json:20:8: the value of 'k19' must be a text in double quotes, not a number");
  EXPECT_EQ(to_string(errors.back()), "t.json: more problems after these 20 were not listed");
}

// What level-check lists for a folder of tables: missing files, problems in files, and texts that
// one language has and another lacks.
TEST(LocalizationTable, CheckTablesComparesTheLanguages) {
  namespace fs = std::filesystem;
  const fs::path dir = scratch_path("loc");
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto write = [&](const char* file, const char* text) { std::ofstream(dir / file) << text; };
  // Each file sets up one finding: English lacks Game.Extra, Japanese lacks Shop.Buy, Chinese
  // Simplified has a value of the wrong type, and Chinese Traditional is not written at all.
  write("English.json", R"({"Game.Level": "Level", "Shop.Buy": "Buy"})");
  write("Japanese.json", R"({"Game.Level": "レベル", "Game.Extra": "おまけ"})");
  write("Chinese Simplified.json", R"({"Game.Level": 1})");
  const std::string p = dir.string() + "/";
  EXPECT_EQ(check_tables(dir.string()),
            (std::vector<TableError>{
                {p + "Chinese Simplified.json", 1, 16,
                 "the value of 'Game.Level' must be a text in double quotes, not a number"},
                {p + "Chinese Traditional.json", 0, 0, "no table for Chinese Traditional"},
                {p + "English.json", 0, 0, "no text for 'Game.Extra' (Japanese.json has one)"},
                {p + "Japanese.json", 0, 0, "no text for 'Shop.Buy' (English.json has one)"},
            }));
  fs::remove_all(dir);

  // An empty list means that the game's own tables are all present, parse without problems and
  // hold the same keys, so adding a text to one language alone fails here.
  EXPECT_EQ(check_tables(std::string(HOLDRUN_SOURCE_DIR) + "/content/loc"),
            std::vector<TableError>{})
      << "the shipped tables";
}

}  // namespace
}  // namespace eng::test
