// The developer menu's records as JSON texts (see DevMenuRecords.h).
#include "game/devtools/DevMenuRecords.h"

#include "engine/core/log.h"
#include "engine/data/json_fields.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

// Moves the menu's records between the preference store and JSON text through each record's own
// field list. One shared reader checks the text in stages and leaves a zero record on failure. The
// loaders tell a missing key from a damaged text: damage is logged and copied aside, then a
// fallback is returned. The presets fall back on the shipped text, which goes through the same
// reader.
template <class R>
std::string Write(R& record) {
  return eng::to_json_text(record);
}

template <class R>
bool Read(std::string_view text, R* out, std::string* fault) {
  *out = R{};
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    *fault = "the text is empty";
    return false;
  }
  eng::Json j;
  std::string why;
  if (!eng::parse_json_text(text, j, why)) {
    *fault = why;
    return false;
  }
  // Valid JSON such as "[1]" or "3" still fails here, since the fields are looked up by key in an
  // object.
  if (!j.is_object()) {
    *fault = std::string("expected an object, got ") + eng::json_kind(j);
    return false;
  }
  std::vector<eng::DataError> errors;
  eng::JsonReadContext ctx;
  ctx.errors = &errors;
  eng::read_fields([&](eng::FieldVisitor& v) { out->fields(v); }, j, "", "record", ctx);
  // Fields are filled as they are read, so one error resets the whole record rather than leaving
  // it half read. The first error is the one reported.
  if (!errors.empty()) {
    const eng::DataError& e = errors.front();
    *fault = (e.json_path.empty() ? "" : "'" + e.json_path + "': ") + e.message;
    *out = R{};
    return false;
  }
  return true;
}

// Logs a damaged text under `key` and keeps a copy of it under the key's ".damaged" name.
void ReportDamaged(eng::Store& store, std::string_view key, const std::string& text,
                   const std::string& fault, const std::string& fallback) {
  const std::string copy = DamagedCopyKey(key);
  // The copy is stored before the caller goes on with its fallback, so a later save under the
  // original key cannot lose the text. A newer damaged text replaces an older copy.
  store.set_text(copy, text);
  eng::log_warning("developer menu: the stored \"" + std::string(key) + "\" is damaged (" + fault +
                   "); " + fallback + ". The damaged text is kept under \"" + copy + "\".");
}

}  // namespace

// The record is taken by non-const reference because its field list, shared by reading and
// writing, is a non-const method.
std::string DevMenuJson(DevMenuSettings& record) { return Write(record); }
std::string DevMenuJson(DevMenuPresetElement& record) { return Write(record); }
std::string DevMenuJson(DevMenuPresets& record) { return Write(record); }

bool ReadDevMenuRecord(std::string_view text, DevMenuSettings* out, std::string* fault) {
  return Read(text, out, fault);
}
bool ReadDevMenuRecord(std::string_view text, DevMenuPresetElement* out, std::string* fault) {
  return Read(text, out, fault);
}
bool ReadDevMenuRecord(std::string_view text, DevMenuPresets* out, std::string* fault) {
  return Read(text, out, fault);
}

std::string DamagedCopyKey(std::string_view key) { return std::string(key) + ".damaged"; }

DevMenuSettings LoadDevMenuSettings(eng::Store& store) {
  DevMenuSettings settings;
  // A missing key is normal and stays silent, while a key holding an empty text counts as damaged.
  if (!store.has_key(keys::DevMenuSettingsPref)) return settings;
  const std::string text = keys::GetDevMenuSettingsPref(store);
  std::string fault;
  if (!ReadDevMenuRecord(text, &settings, &fault))
    ReportDamaged(store, keys::DevMenuSettingsPref, text, fault,
                  "the menu starts from its zero settings");
  return settings;
}

DevMenuPresets ParseDefaultPresets(std::string_view text, std::string_view source) {
  DevMenuPresets presets;
  std::string fault;
  if (!ReadDevMenuRecord(text, &presets, &fault)) {
    eng::log_warning("developer menu: " + std::string(source) + ": " + fault +
                     "; the menu has no shipped presets");
    return DevMenuPresets{};
  }
  // An object without presets can read without error, so the empty list gets its own warning.
  if (presets.Presets.empty())
    eng::log_warning("developer menu: " + std::string(source) +
                     ": holds no preset (\"Presets\" is missing or empty); the menu has no "
                     "shipped presets");
  return presets;
}

DevMenuPresets LoadDevMenuPresets(eng::Store& store, std::string_view defaultsText,
                                  std::string_view defaultsSource) {
  if (!store.has_key(keys::DevMenuPresetPref)) {
    DevMenuPresets presets = ParseDefaultPresets(defaultsText, defaultsSource);
    // Written even when the list is empty. From then on the stored list is used, and a changed
    // shipped text has no effect while the key exists.
    keys::SetDevMenuPresetPref(store, DevMenuJson(presets));
    return presets;
  }
  const std::string text = keys::GetDevMenuPresetPref(store);
  DevMenuPresets presets;
  std::string fault;
  if (ReadDevMenuRecord(text, &presets, &fault)) return presets;
  ReportDamaged(store, keys::DevMenuPresetPref, text, fault, "the shipped presets are used");
  // The shipped list is returned without being stored, so the damaged text stays under its own key
  // and is reported again at the next load.
  return ParseDefaultPresets(defaultsText, defaultsSource);
}

bool LoadDevMenuLastPreset(eng::Store& store, DevMenuPresetElement* out) {
  *out = DevMenuPresetElement{};
  if (!store.has_key(keys::DevMenuLastPresetPref)) return false;
  const std::string text = keys::GetDevMenuLastPresetPref(store);
  std::string fault;
  // A damaged text leaves the output zeroed, so callers must check the result before applying it.
  if (ReadDevMenuRecord(text, out, &fault)) return true;
  ReportDamaged(store, keys::DevMenuLastPresetPref, text, fault, "no last preset is applied");
  return false;
}
