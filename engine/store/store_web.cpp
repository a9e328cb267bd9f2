// The preference store in the browser: every key lives in the page's localStorage under the store's
// name ("holdrun/Level"), as a type letter and the value ("i:2", "f:0.5", "t:Purple Skin"). A
// write goes to localStorage at once. A full or refused storage keeps the change pending and in
// memory: the game plays on, the error handler hears it once, and every later write and flush()
// tries again. Values the game cannot read are reported at open and left where they are.
#include <emscripten/emscripten.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/store/store.h"
#include "engine/store/store_detail.h"

namespace {

// Each returns a malloc'ed UTF-8 text the caller frees: JSON from load, an error or null from the
// others.
// clang-format off
EM_JS(char*, holdrun_storage_load, (const char* prefix), {
  let text;
  try {
    const p = UTF8ToString(prefix);
    const rows = [];
    for (let i = 0; i < localStorage.length; ++i) {
      const k = localStorage.key(i);
      if (k !== null && k.startsWith(p)) rows.push([k.substring(p.length), localStorage.getItem(k)]);
    }
    text = JSON.stringify({rows: rows});
  } catch (e) {
    text = JSON.stringify({error: String(e && e.name ? e.name + ": " + e.message : e)});
  }
  const n = lengthBytesUTF8(text) + 1;
  const out = _malloc(n);
  stringToUTF8(text, out, n);
  return out;
});

EM_JS(char*, holdrun_storage_set, (const char* key, const char* value), {
  try {
    if (value) localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    else localStorage.removeItem(UTF8ToString(key));
    return 0;
  } catch (e) {
    const text = String(e && e.name ? e.name + ": " + e.message : e);
    const n = lengthBytesUTF8(text) + 1;
    const out = _malloc(n);
    stringToUTF8(text, out, n);
    return out;
  }
});
// clang-format on

std::string take_text(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

}  // namespace

namespace eng {

using store_detail::kBadRowsNamed;
using store_detail::quoted_key;

namespace {

std::string encode_value(StoreType type, std::int32_t i, float f, const std::string& text) {
  switch (type) {
    case StoreType::Int: return fmt::format("i:{}", i);
    case StoreType::Float: return "f:" + fmt::format("{}", f);
    case StoreType::Text: return "t:" + text;
    case StoreType::Erase: break;
  }
  return {};
}

// False with the fault in *fault when the stored text is not a value of ours.
bool decode_value(const std::string& stored, StoreType* type, std::int32_t* i, float* f,
                  std::string* text, std::string* fault) {
  if (stored.size() < 2 || stored[1] != ':') {
    *fault = "no type letter";
    return false;
  }
  const std::string body = stored.substr(2);
  errno = 0;
  char* end = nullptr;
  switch (stored[0]) {
    case 'i': {
      const long long v = std::strtoll(body.c_str(), &end, 10);
      if (body.empty() || *end != '\0' || errno != 0 ||
          v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max()) {
        *fault = "an int that does not read as one";
        return false;
      }
      *type = StoreType::Int;
      *i = static_cast<std::int32_t>(v);
      return true;
    }
    case 'f': {
      const float v = std::strtof(body.c_str(), &end);
      if (body.empty() || *end != '\0') {
        *fault = "a float that does not read as one";
        return false;
      }
      *type = StoreType::Float;
      *f = v;
      return true;
    }
    case 't':
      *type = StoreType::Text;
      *text = body;
      return true;
    default: *fault = "an unknown type letter"; return false;
  }
}

}  // namespace

std::unique_ptr<Store> Store::open(const std::filesystem::path& file, std::string* report) {
  std::unique_ptr<Store> s(new Store());
  s->path_ = file;
  s->on_disk_ = true;
  if (report) report->clear();
  const std::string prefix = file.generic_string() + "/";
  const nlohmann::json loaded =
      nlohmann::json::parse(take_text(holdrun_storage_load(prefix.c_str())), nullptr, false);
  if (loaded.is_discarded() || !loaded.contains("rows")) {
    // Refused (storage turned off, a private window that allows none): the game plays from memory
    // and every write says it could not be saved.
    const std::string why = loaded.is_object() && loaded.contains("error")
                                ? loaded["error"].get<std::string>()
                                : std::string("no answer");
    if (report)
      *report =
          fmt::format("the page's storage cannot be read ({}); progress will not be kept", why);
    return s;
  }
  std::vector<std::pair<std::string, std::string>> bad;
  for (const auto& row : loaded["rows"]) {
    if (!row.is_array() || row.size() != 2 || !row[0].is_string() || !row[1].is_string()) continue;
    const std::string key = row[0].get<std::string>();
    Value v;
    std::string fault;
    if (decode_value(row[1].get<std::string>(), &v.type, &v.i, &v.f, &v.text, &fault)) {
      s->mirror_.insert_or_assign(key, v);
      s->values_.insert_or_assign(key, std::move(v));
    } else {
      bad.emplace_back(key, fault);
    }
  }
  if (!bad.empty() && report) {
    std::string rows;
    for (std::size_t k = 0; k < bad.size() && k < kBadRowsNamed; ++k)
      rows += fmt::format("{}key {} holds {}", k == 0 ? "" : "; ", quoted_key(bad[k].first),
                          bad[k].second);
    if (bad.size() > kBadRowsNamed)
      rows += fmt::format("; and {} more", bad.size() - kBadRowsNamed);
    *report =
        fmt::format("the page's storage \"{}\" has {} the game cannot read, left as they are: {}",
                    file.generic_string(),
                    bad.size() == 1 ? "1 value" : fmt::format("{} values", bad.size()), rows);
  }
  return s;
}

std::filesystem::path Store::default_path() { return "holdrun"; }

Store::~Store() {
  if (!on_disk_) return;
  const bool saved = try_write(std::chrono::milliseconds(0));
  deliver_notes();
  const std::vector<std::string> keys = unsaved_keys();
  if (!saved && !told_since_write_ && !keys.empty())
    report_error(fmt::format("the page's storage was left with {} unsaved",
                             keys.size() == 1 ? "1 key" : fmt::format("{} keys", keys.size())));
}

void Store::persist() {
  told_since_write_ = false;
  try_write(std::chrono::milliseconds(0));
  deliver_notes();
}

bool Store::flush(std::chrono::milliseconds) {
  if (!on_disk_) return true;
  const bool saved = try_write(std::chrono::milliseconds(0));
  deliver_notes();
  told_since_write_ = true;
  return saved;
}

// Writes every pending change to localStorage, oldest erase first; stops at the first refusal
// and leaves the rest pending. True when nothing is left unsaved.
bool Store::try_write(std::chrono::milliseconds) {
  std::lock_guard lock(mutex_);
  const std::string prefix = path_.generic_string() + "/";
  std::string error;
  for (auto it = pending_.begin(); it != pending_.end() && error.empty();) {
    const std::string key = prefix + it->first;
    const std::optional<Value>& v = it->second.value;
    const std::string stored = v ? encode_value(v->type, v->i, v->f, v->text) : std::string();
    error = take_text(holdrun_storage_set(key.c_str(), v ? stored.c_str() : nullptr));
    if (error.empty()) it = pending_.erase(it);
  }
  if (error.empty()) pending_erase_seq_ = 0;
  if (!error.empty()) {
    if (state_ == FileState::Ok)
      note(
          fmt::format("the page's storage refused the game's progress ({}); it stays in memory "
                      "and is tried again with every change",
                      error));
    state_ = FileState::Failing;
    return false;
  }
  if (state_ != FileState::Ok) note("the page's storage has saved the game's progress again");
  state_ = FileState::Ok;
  return true;
}

}  // namespace eng
