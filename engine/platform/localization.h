// The game's texts in its four languages: one flat table per language (content/loc/<Language>.json,
// a JSON object of key -> text in UTF-8 without a byte-order mark), the current language, and the
// mapping from a system locale to a language. The tables and lookups are the same on every
// platform; only where the locale comes from differs (LANG on desktop, the browser's language on
// the web, --lang to force). Reached through eng::services().localization.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Language { English, Japanese, ChineseSimplified, ChineseTraditional };
inline constexpr int kLanguageCount = 4;

// "English", "Japanese", "Chinese Simplified", "Chinese Traditional": also the table file names.
const char* language_name(Language language);
// The language of that exact name; false when there is none.
bool language_from_name(std::string_view name, Language* out);

// Maps a locale ("ja_JP.UTF-8", "zh_CN", "zh-TW", "zh_HK", "zh-Hant", "en_US", "C") to one of the
// four languages. Generic Chinese ("zh") and every other language map to English.
Language system_language(std::string_view locale);
// The locale the environment asks for: the first non-empty of LC_ALL, LC_MESSAGES and LANG
// (POSIX precedence); "C" when none is set. Pure, so tests pass the values in.
std::string pick_locale(const char* lc_all, const char* lc_messages, const char* lang);
// pick_locale over this process's environment.
std::string environment_locale();
// What --lang CODE means: a language's name ("Japanese") or a locale ("ja_JP", "zh-TW").
Language language_from_option(std::string_view code);

// A problem in a table file: where it is (line and column from 1, the column counted in characters;
// both 0 for the file as a whole) and what is wrong.
struct TableError {
  std::string file;
  int line = 0;
  int column = 0;
  std::string message;
  friend bool operator==(const TableError&, const TableError&) = default;
};
// "file:line:column: message", or "file: message" for the file as a whole.
std::string to_string(const TableError& e);

using TextTable = std::map<std::string, std::string, std::less<>>;
// A file lists at most this many problems, then says there are more.
inline constexpr int kMaxTableErrors = 20;

// Reads one table: a JSON object whose every value is a text. A malformed file stops at its first
// problem; a value that is not a text, an empty key and a key written twice are each listed and
// reading goes on. Every problem goes to *errors; a table with any gives false and leaves *out.
bool parse_table(std::string_view text, std::string_view source, TextTable* out,
                 std::vector<TableError>* errors);

// Everything wrong with the tables in `dir`: a language without a file, each problem inside a file,
// and each key that one table has and another lacks (every text a player sees is needed in all
// four languages). Empty when the tables are complete.
std::vector<TableError> check_tables(const std::string& dir);

class Localization {
 public:
  // Loads <dir>/<Language>.json for each language that has a file; a language without one is
  // skipped with a warning. False when a file cannot be read or has problems, with one
  // "file:line:column: reason" line per problem in *error; every good table is loaded all the
  // same, and a bad one leaves that language's table as it was.
  bool load_directory(const std::string& dir, std::string* error);
  // Loads one table from JSON text; `source` names it in errors. False (the table as it was) with
  // one line per problem in *error.
  bool load_table(Language language, std::string_view json, std::string_view source,
                  std::string* error);
  bool has_table(Language language) const { return !tables_[index(language)].empty(); }

  void set_language(Language language) { language_ = language; }
  // False (and a warning) for an unknown name; the language stays.
  bool set_language(std::string_view name);
  Language language() const { return language_; }
  std::string language_name() const { return eng::language_name(language_); }

  // The text for `key` in the current language. A missing key reads as the key itself, with one
  // warning per language and key, so a missing translation shows up without flooding the log.
  std::string get(std::string_view key) const;
  bool has(std::string_view key) const;

 private:
  static size_t index(Language l) { return static_cast<size_t>(l); }
  std::array<std::map<std::string, std::string, std::less<>>, kLanguageCount> tables_;
  Language language_ = Language::English;
  mutable std::set<std::pair<int, std::string>> warned_;
};

}  // namespace eng
