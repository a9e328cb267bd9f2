// Localization tables and locale mapping; see localization.h.
#include "engine/platform/localization.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/log.h"

namespace eng {

namespace {

// Loads one JSON table of key to text per language, looks texts up in the current language and
// maps locale strings to a language. Table text goes through TableParser, which gathers problems
// with their places and hands over a table only if there were none. check_tables() also compares
// the keys of the tables with each other, while Localization keeps the loaded tables and falls
// back to the key itself when a text is missing. The names here are also the file names, and their
// order must match the Language values, which index them.
constexpr const char* kLanguageNames[kLanguageCount] = {"English", "Japanese", "Chinese Simplified",
                                                        "Chinese Traditional"};

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The length of the well-formed UTF-8 sequence at s[i] (overlong forms, surrogates and code points
// past U+10FFFF are not), or 0.
size_t utf8_length(std::string_view s, size_t i) {
  // Unlike a plain lead-byte lookup this checks the following bytes too, so a caller may copy the
  // returned number of bytes as one whole character. `i` must be inside `s`.
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // n includes the lead byte here, so a sequence that ends exactly at the end of the text is
  // accepted.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return 0;
  }
  return n;
}

// Writes one code point in the shortest form: U+00E9 becomes C3 A9. It does not check its input;
// escape() has already refused zero and lone surrogates, and a joined pair cannot exceed U+10FFFF.
void append_utf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A hand-written reader for the one shape a table has, so that every problem can say where it is
// (line and column) and which key it is about.
class TableParser {
 public:
  TableParser(std::string_view text, std::string_view source, std::vector<TableError>* errors)
      : s_(text), source_(source), errors_(errors) {}

  // Problems come in two sorts. Those reported through fail() end the reading, because the
  // structure is lost; those reported through add() let it go on, so one run can list several.
  // *out is written only when neither sort occurred.
  bool run(TextTable* out) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF")
      return fail(0, "the table starts with a byte-order mark; save it as UTF-8 without one");
    if (s_.substr(0, 2) == "\xFF\xFE" || s_.substr(0, 2) == "\xFE\xFF")
      return fail(
          0, "the table is UTF-16 (it starts with a UTF-16 byte-order mark); save it as UTF-8");
    skip_space();
    if (at_end()) return fail(i_, "the table is empty; expected an object of key -> text");
    if (s_[i_] != '{')
      return fail(i_, "expected an object of key -> text ('{'), got " + describe(i_));
    ++i_;
    TextTable table;
    // Where each key was first written, kept only to name that place when the key comes again.
    std::map<std::string, size_t, std::less<>> first_at;
    skip_space();
    if (!at_end() && s_[i_] == '}') {
      ++i_;
    } else {
      for (;;) {
        skip_space();
        if (at_end()) return fail(i_, "the table ends before its closing '}'");
        if (s_[i_] != '"') return fail(i_, "expected a key in double quotes, got " + describe(i_));
        // Kept because text() moves i_ past the key, while a duplicate or empty key is reported at
        // its opening quote.
        const size_t key_at = i_;
        std::string key;
        if (!text(&key)) return false;
        skip_space();
        if (at_end() || s_[i_] != ':')
          return fail(i_,
                      fmt::format("expected ':' after the key '{}', got {}", key, describe(i_)));
        ++i_;
        skip_space();
        if (at_end())
          return fail(i_, fmt::format("the table ends where the text of '{}' should be", key));
        if (s_[i_] == '"') {
          std::string value;
          if (!text(&value)) return false;
          if (key.empty()) {
            if (!add(key_at, "an empty key")) return false;
          } else if (auto [first, fresh] = first_at.emplace(key, key_at); !fresh) {
            const Place p = place(first->second);
            if (!add(key_at,
                     fmt::format("the key '{}' is written twice (first at line {}, column {})", key,
                                 p.line, p.column)))
              return false;
          } else {
            table.emplace(key, std::move(value));
          }
        } else {
          const char* kind = value_kind(s_[i_]);
          if (!kind)
            return fail(i_, fmt::format("expected the text of '{}' in double quotes, got {}", key,
                                        describe(i_)));
          if (!add(i_, fmt::format("the value of '{}' must be a text in double quotes, not {}", key,
                                   kind)))
            return false;
          // Steps over the wrong value to the ',' or '}' after it, so later keys are still
          // checked.
          if (!skip_value(key)) return false;
        }
        skip_space();
        if (at_end()) return fail(i_, "the table ends before its closing '}'");
        if (s_[i_] == '}') {
          ++i_;
          break;
        }
        if (s_[i_] != ',')
          return fail(i_, fmt::format("expected ',' or '}}' after the text of '{}', got {}", key,
                                      describe(i_)));
        // The comma's position is kept so that a trailing one is reported at the comma and not at
        // the brace after it.
        const size_t comma = i_++;
        skip_space();
        if (!at_end() && s_[i_] == '}')
          return fail(comma, "a comma before the closing '}' (JSON allows none there)");
      }
    }
    skip_space();
    if (!at_end()) return fail(i_, "there is more after the table's closing '}': " + describe(i_));
    // Problems that did not stop the reading still refuse the table.
    if (reported_ > 0) return false;
    *out = std::move(table);
    return true;
  }

 private:
  struct Place {
    int line = 1, column = 1;
  };

  bool at_end() const { return i_ >= s_.size(); }

  void skip_space() {
    while (!at_end() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }

  // The line and column of byte `at`. Problems come in file order, so each count goes on from the
  // last one (a key's first place, looked up for a duplicate, starts over).
  Place place(size_t at) {
    // The cursor only moves forward, so an earlier position means counting again from the start of
    // the text.
    if (at < cursor_) {
      cursor_ = 0;
      cursor_place_ = Place{};
    }
    for (; cursor_ < at && cursor_ < s_.size(); ++cursor_) {
      const auto c = static_cast<unsigned char>(s_[cursor_]);
      if (c == '\n') {
        ++cursor_place_.line;
        // Columns count characters, not bytes: continuation bytes are skipped below, so the column
        // matches what an editor shows for non-ASCII text.
        cursor_place_.column = 1;
      } else if ((c & 0xC0) != 0x80) {
        ++cursor_place_.column;
      }
    }
    return cursor_place_;
  }

  // Lists a problem; false once the list is full (reading stops).
  bool add(size_t at, std::string message) {
    if (reported_ == kMaxTableErrors) {
      errors_->push_back(
          {std::string(source_), 0, 0,
           fmt::format("more problems after these {} were not listed", kMaxTableErrors)});
      ++reported_;
      return false;
    }
    const Place p = place(at);
    errors_->push_back({std::string(source_), p.line, p.column, std::move(message)});
    ++reported_;
    return true;
  }

  // A problem after which the rest of the file cannot be read.
  bool fail(size_t at, std::string message) {
    add(at, std::move(message));
    return false;
  }

  // What is at byte `at`, for messages.
  std::string describe(size_t at) const {
    if (at >= s_.size()) return "the end of the file";
    // The order matters: NUL is also a control character but gets its own hint. A non-ASCII
    // character is quoted whole, so the message itself stays valid UTF-8.
    const auto c = static_cast<unsigned char>(s_[at]);
    if (c == 0) return "a NUL byte (is this a text file?)";
    if (c < 0x20 || c == 0x7F) return fmt::format("the control character U+{:04X}", c);
    if (c < 0x80) return fmt::format("'{}'", static_cast<char>(c));
    if (const size_t n = utf8_length(s_, at)) return fmt::format("'{}'", s_.substr(at, n));
    return "a byte that is not UTF-8 (save the table as UTF-8)";
  }

  // What kind of JSON value starts with `c`, when it is not a text; null for no value at all.
  static const char* value_kind(char c) {
    // Judged by the first character alone, which is enough for a message; the rest of the value is
    // not validated.
    if (c == '-' || (c >= '0' && c <= '9')) return "a number";
    if (c == 't' || c == 'f') return "true or false";
    if (c == 'n') return "null";
    if (c == '{') return "an object";
    if (c == '[') return "an array";
    return nullptr;
  }

  // Four hex digits at i_ (after "\u"); false when they are not.
  bool hex4(uint32_t* out) {
    // i_ moves only on success, and both hex cases are accepted: "00e9" and "00E9" give 0xE9.
    if (i_ + 4 > s_.size()) return false;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = s_[i_ + k];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    i_ += 4;
    *out = v;
    return true;
  }

  // A text in double quotes at i_, escapes resolved; false (after saying why) when it is malformed.
  bool text(std::string* out) {
    // The opening quote is where an unclosed text is reported, since the place where reading
    // notices it may be far from the mistake.
    const size_t open = i_++;
    for (;;) {
      if (at_end()) return fail(open, "a text without its closing '\"'");
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      // Stopping at the line's end keeps a forgotten quote from swallowing the following lines up
      // to the next quote.
      if (c == '\n' || c == '\r') return fail(open, "a text without its closing '\"' on its line");
      // A raw tab is refused here as well; JSON wants control characters inside a text written as
      // escapes.
      if (c < 0x20) {
        if (c == 0) return fail(i_, "a NUL byte inside a text (is this a text file?)");
        return fail(
            i_, fmt::format("the control character U+{:04X} inside a text (write it as \\u{:04X})",
                            c, c));
      }
      if (c == '\\') {
        if (!escape(out)) return false;
        continue;
      }
      const size_t n = utf8_length(s_, i_);
      if (n == 0)
        return fail(i_, "a byte that is not UTF-8 inside a text (save the table as UTF-8)");
      // Bytes are copied a whole character at a time, so the result is well-formed UTF-8.
      out->append(s_.substr(i_, n));
      i_ += n;
    }
  }

  // One escape at i_ (the backslash).
  bool escape(std::string* out) {
    const size_t at = i_++;
    if (at_end()) return fail(at, "a text without its closing '\"'");
    const char e = s_[i_++];
    switch (e) {
      case '"': out->push_back('"'); return true;
      case '\\': out->push_back('\\'); return true;
      case '/': out->push_back('/'); return true;
      case 'b': out->push_back('\b'); return true;
      case 'f': out->push_back('\f'); return true;
      case 'n': out->push_back('\n'); return true;
      case 'r': out->push_back('\r'); return true;
      case 't': out->push_back('\t'); return true;
      case 'u': break;
      default:
        // Steps back onto the character after the backslash, because describe() looks at i_ and
        // can then show a multi-byte character whole.
        --i_;
        return fail(
            at, fmt::format(
                    "an unknown escape: {} after a backslash (write \\\\ for a backslash itself)",
                    describe(i_)));
    }
    uint32_t cp = 0;
    if (!hex4(&cp)) return fail(at, "'\\u' needs four hex digits");
    if (cp == 0) return fail(at, "a NUL character (\\u0000) inside a text");
    // A second half is only valid when the branch below reads it straight after its first half.
    if (cp >= 0xDC00 && cp <= 0xDFFF)
      return fail(
          at,
          fmt::format("\\u{:04X} is the second half of a surrogate pair without the first", cp));
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      uint32_t low = 0;
      if (s_.substr(i_, 2) != "\\u" || (i_ += 2, !hex4(&low)) || low < 0xDC00 || low > 0xDFFF)
        return fail(
            at,
            fmt::format("\\u{:04X} is the first half of a surrogate pair without the second", cp));
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  // Steps over a value that is not a text (already reported), nested objects and arrays included.
  bool skip_value(const std::string& key) {
    // A stack of the closing characters still owed. For [1, {"a": 2}] it grows to "]}" and shrinks
    // back to empty, so any depth is handled without recursion.
    std::string closers;
    for (;;) {
      if (at_end()) return fail(i_, fmt::format("the table ends inside the value of '{}'", key));
      const char c = s_[i_];
      if (c == '"') {
        std::string ignored;
        // Read as a proper text so that brackets and commas inside quotes are not taken for
        // structure.
        if (!text(&ignored)) return false;
      } else if (c == '{' || c == '[') {
        closers.push_back(c == '{' ? '}' : ']');
        ++i_;
      } else if (c == '}' || c == ']') {
        // Left unread, as is the comma below: run() expects to find the separator itself.
        if (closers.empty()) return true;  // the table's own '}'
        if (c != closers.back())
          return fail(i_, fmt::format("expected '{}' in the value of '{}', got '{}'",
                                      closers.back(), key, c));
        closers.pop_back();
        ++i_;
      } else if (c == ',' && closers.empty()) {
        return true;
      } else if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') {
        return fail(i_, fmt::format("unexpected {} in the value of '{}'", describe(i_), key));
      } else {
        ++i_;
      }
      // The bracket just passed closed the outermost object or array, so the value is over. A
      // number or a word ends at the separator instead.
      if (closers.empty() && (c == '}' || c == ']')) return true;
    }
  }

  // Both views belong to the caller and must stay valid while the parser runs.
  std::string_view s_;
  std::string_view source_;
  std::vector<TableError>* errors_;
  size_t i_ = 0;
  int reported_ = 0;
  // Where place() last stopped, with its line and column, so that listing many problems does not
  // count from the start each time.
  size_t cursor_ = 0;
  Place cursor_place_;
};

std::string join(const std::vector<TableError>& errors) {
  std::string out;
  for (const TableError& e : errors) {
    if (!out.empty()) out += '\n';
    out += to_string(e);
  }
  return out;
}

bool read_file(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  // An empty file is not an error here: it gives an empty string, and the parser then says that
  // the table is empty.
  return !in.bad();
}

}  // namespace

std::string to_string(const TableError& e) {
  if (e.line == 0) return fmt::format("{}: {}", e.file, e.message);
  return fmt::format("{}:{}:{}: {}", e.file, e.line, e.column, e.message);
}

bool parse_table(std::string_view text, std::string_view source, TextTable* out,
                 std::vector<TableError>* errors) {
  // Problems are appended to *errors, so entries from earlier tables stay.
  return TableParser(text, source, errors).run(out);
}

std::vector<TableError> check_tables(const std::string& dir) {
  std::vector<TableError> errors;
  // A table that could not be read stays unset, which is different from one that was read and is
  // empty: an empty table is still reported for every key it lacks.
  std::array<std::optional<TextTable>, kLanguageCount> tables;
  std::array<std::string, kLanguageCount> paths;
  for (int i = 0; i < kLanguageCount; ++i) {
    paths[i] = dir + "/" + kLanguageNames[i] + ".json";
    std::string text;
    if (!read_file(paths[i], &text)) {
      errors.push_back({paths[i], 0, 0,
                        std::filesystem::exists(paths[i])
                            ? "cannot read the table"
                            : fmt::format("no table for {}", kLanguageNames[i])});
      continue;
    }
    TextTable table;
    if (parse_table(text, paths[i], &table, &errors)) tables[i] = std::move(table);
  }
  // Only tables that were read can be compared.
  for (int i = 0; i < kLanguageCount; ++i) {
    if (!tables[i]) continue;
    for (int j = 0; j < kLanguageCount; ++j) {
      if (j == i || !tables[j]) continue;
      for (const auto& [key, text] : *tables[j]) {
        if (tables[i]->count(key)) continue;
        // Named once, after the first table that has it.
        bool earlier = false;
        // If English and Japanese both have a key that table i lacks, j = 0 reports it naming
        // English, and at j = 1 this finds it in English and keeps quiet. Each lacking table thus
        // gets one problem per key.
        for (int k = 0; k < j && !earlier; ++k)
          earlier = k != i && tables[k] && tables[k]->count(key);
        if (!earlier)
          errors.push_back(
              {paths[i], 0, 0,
               fmt::format("no text for '{}' ({}.json has one)", key, kLanguageNames[j])});
      }
    }
  }
  return errors;
}

const char* language_name(Language language) {
  // There is no range check, so `language` must be one of the real languages.
  return kLanguageNames[static_cast<size_t>(language)];
}

bool language_from_name(std::string_view name, Language* out) {
  for (int i = 0; i < kLanguageCount; ++i)
    if (name == kLanguageNames[i]) {
      // The match is exact, letter case included. `out` may be null to ask only whether the name
      // exists, and it is left alone when it does not.
      if (out) *out = static_cast<Language>(i);
      return true;
    }
  return false;
}

Language system_language(std::string_view locale) {
  // "ll[_-]Rest[.codeset][@modifier]"; only the language and the first subtag matter.
  std::string s = lower(locale);
  // "zh_TW.UTF-8" becomes "zh_tw", then language "zh" and subtag "tw", which is Traditional.
  // "zh-Hant-HK" is decided by "hant", and the region after it is ignored.
  s = s.substr(0, s.find_first_of(".@"));
  const size_t sep = s.find_first_of("_-");
  const std::string lang = s.substr(0, sep);
  // Without a separator, sep + 1 would wrap round to 0 and make the whole string the rest.
  const std::string rest = sep == std::string::npos ? std::string() : s.substr(sep + 1);
  const std::string sub = rest.substr(0, rest.find_first_of("_-"));
  if (lang == "ja") return Language::Japanese;
  if (lang == "zh") {
    if (sub == "cn" || sub == "sg" || sub == "hans") return Language::ChineseSimplified;
    if (sub == "tw" || sub == "hk" || sub == "mo" || sub == "hant")
      return Language::ChineseTraditional;
  }
  // Generic Chinese tells no script apart, so it gets the default like every other language.
  return Language::English;
}

std::string pick_locale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* v : {lc_all, lc_messages, lang})
    if (v && *v) return v;
  // system_language() knows no such language and answers English for it.
  return "C";
}

std::string environment_locale() {
  return pick_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

Language language_from_option(std::string_view code) {
  Language l;
  // The full name is tried first, then the locale form: "Japanese" and "ja" both give Japanese.
  // "japanese" matches neither, because names are case-sensitive and the locale form wants "ja",
  // so it gives English.
  return language_from_name(code, &l) ? l : system_language(code);
}

bool Localization::load_table(Language language, std::string_view json, std::string_view source,
                              std::string* error) {
  std::vector<TableError> errors;
  TextTable table;
  if (!parse_table(json, source, &table, &errors)) {
    if (error) *error = join(errors);
    return false;
  }
  // The new table replaces the old one whole, with no merging, and only after a clean parse; a
  // failed load leaves the earlier table in use.
  tables_[index(language)] = std::move(table);
  return true;
}

bool Localization::load_directory(const std::string& dir, std::string* error) {
  std::vector<TableError> errors;
  for (int i = 0; i < kLanguageCount; ++i) {
    const std::string path = dir + "/" + kLanguageNames[i] + ".json";
    // A missing file is only a warning here and does not fail the load, whereas check_tables()
    // reports it as an error.
    if (!std::filesystem::exists(path)) {
      log_warning(fmt::format("Localization: no table {}", path));
      continue;
    }
    std::string text;
    TextTable table;
    if (!read_file(path, &text))
      errors.push_back({path, 0, 0, "cannot read the table"});
    else if (parse_table(text, path, &table, &errors))
      tables_[static_cast<size_t>(i)] = std::move(table);
  }
  // A false result does not undo anything: tables that parsed are already in place, and only the
  // bad ones were left as they were.
  if (errors.empty()) return true;
  if (error) *error = join(errors);
  return false;
}

bool Localization::set_language(std::string_view name) {
  Language l;
  if (!language_from_name(name, &l)) {
    log_warning(fmt::format("Localization: unknown language '{}'", name));
    return false;
  }
  // The language changes only for a known name. It is not checked that a table for it was loaded;
  // without one, get() returns keys.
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
  // emplace reports whether the pair is new, so each missing key is logged once per language even
  // if it is asked for on every frame.
  if (warned_.emplace(static_cast<int>(language_), std::string(key)).second)
    log_warning(
        fmt::format("Localization: no text for '{}' in {}", key, eng::language_name(language_)));
  // The key stands in for the text, with no attempt at another language, so a gap shows up on
  // screen.
  return std::string(key);
}

}  // namespace eng
