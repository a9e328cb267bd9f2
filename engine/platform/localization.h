// The game's texts in its four languages: one flat table per language (content/loc/<Language>.json,
// key -> text), the current language, and the mapping from a system locale to a language. The
// tables and lookups are the same on every platform; only where the locale comes from differs
// (LANG on desktop, the browser's language on the web, --lang to force). Reached through
// eng::services().localization.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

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

class Localization {
 public:
  // Loads <dir>/<Language>.json for each language that has a file; a language without one is
  // skipped with a warning. False with "file: reason" in *error on a file that cannot be read or
  // is not a flat object of strings (the tables loaded so far stay).
  bool load_directory(const std::string& dir, std::string* error);
  // Loads one table from JSON text; `source` names it in errors.
  bool load_table(Language language, std::string_view json, std::string_view source, std::string* error);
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
