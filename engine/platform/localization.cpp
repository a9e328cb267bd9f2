// Localization tables and locale mapping; see localization.h.
#include "engine/platform/localization.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace eng {

namespace {

// Keeps one text table per language, fills each from its own JSON file and answers lookups in the
// current language. This array is indexed by the Language value and supplies both the names
// matched by lookups and the file names, so its order must follow the enum. Lookups read just the
// table chosen by language_, so loading and selecting can happen in either order.
constexpr const char* kLanguageNames[kLanguageCount] = {"English", "Japanese", "Chinese Simplified",
                                                        "Chinese Traditional"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const char* language_name(Language language) { return kLanguageNames[static_cast<size_t>(language)]; }

// Matches case and spaces exactly; on a miss *out is left untouched, so callers must test the
// result before using it.
bool language_from_name(std::string_view name, Language* out) {
  for (int i = 0; i < kLanguageCount; ++i)
    if (name == kLanguageNames[i]) {
      if (out) *out = static_cast<Language>(i);
      return true;
    }
  return false;
}

Language system_language(std::string_view locale) {
  // "ll[_-]Rest[.codeset][@modifier]"; only the language and the first subtag matter.
  std::string s = lower(locale);
  // Cutting the codeset and modifier first keeps them out of the subtag: "zh_Hant_TW.UTF-8"
  // becomes "zh_hant_tw", then lang "zh" and sub "hant". With no match, find_first_of gives npos
  // and substr keeps the whole string.
  s = s.substr(0, s.find_first_of(".@"));
  const size_t sep = s.find_first_of("_-");
  const std::string lang = s.substr(0, sep);
  const std::string rest = sep == std::string::npos ? std::string() : s.substr(sep + 1);
  const std::string sub = rest.substr(0, rest.find_first_of("_-"));
  if (lang == "ja") return Language::Japanese;
  if (lang == "zh") {
    if (sub == "cn" || sub == "sg" || sub == "hans") return Language::ChineseSimplified;
    if (sub == "tw" || sub == "hk" || sub == "mo" || sub == "hant") return Language::ChineseTraditional;
  }
  // Generic Chinese tells no script apart, so it gets the default like every other language.
  return Language::English;
}

std::string pick_locale(const char* lc_all, const char* lc_messages, const char* lang) {
  // A variable that is set but empty counts as unset and falls through to the next one.
  for (const char* v : {lc_all, lc_messages, lang})
    if (v && *v) return v;
  return "C";
}

std::string environment_locale() {
  return pick_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

Language language_from_option(std::string_view code) {
  Language l;
  // The name goes first because system_language would read "Japanese" as an unknown language code
  // and answer English.
  return language_from_name(code, &l) ? l : system_language(code);
}

bool Localization::load_table(Language language, std::string_view json, std::string_view source,
                              std::string* error) {
  // The false argument turns off exceptions, so bad JSON comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded()) {
    if (error) *error = fmt::format("{}: not valid JSON", source);
    return false;
  }
  if (!doc.is_object()) {
    if (error) *error = fmt::format("{}: expected an object of key -> text", source);
    return false;
  }
  // Filled on the side and moved in only once every entry has passed, so a rejected file leaves
  // the language's earlier table whole. A successful load replaces that table; it does not merge.
  std::map<std::string, std::string, std::less<>> table;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_string()) {
      if (error) *error = fmt::format("{}: /{}: expected a text", source, it.key());
      return false;
    }
    table[it.key()] = it.value().get<std::string>();
  }
  tables_[index(language)] = std::move(table);
  return true;
}

bool Localization::load_directory(const std::string& dir, std::string* error) {
  for (int i = 0; i < kLanguageCount; ++i) {
    const std::string path = dir + "/" + kLanguageNames[i] + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      log_warning(fmt::format("Localization: no table {}", path));
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!load_table(static_cast<Language>(i), text.str(), path, error)) return false;
  }
  return true;
}

bool Localization::set_language(std::string_view name) {
  Language l;
  if (!language_from_name(name, &l)) {
    log_warning(fmt::format("Localization: unknown language '{}'", name));
    return false;
  }
  language_ = l;
  return true;
}

bool Localization::has(std::string_view key) const {
  const auto& t = tables_[index(language_)];
  return t.find(key) != t.end();
}

std::string Localization::get(std::string_view key) const {
  const auto& t = tables_[index(language_)];
  auto it = t.find(key);
  if (it != t.end()) return it->second;
  // emplace reports true only for a new pair, which gives the single warning; the set is mutable
  // because this lookup is const.
  if (warned_.emplace(static_cast<int>(language_), std::string(key)).second)
    log_warning(fmt::format("Localization: no text for '{}' in {}", key, eng::language_name(language_)));
  return std::string(key);
}

}  // namespace eng
