// The store's values and everything about them that does not depend on where they are kept: the
// reads, the writes into memory and the pending list, the observer, the notes and the JSON dump.
// store.cpp keeps them in an SQLite file, store_web.cpp in the page's localStorage.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/store/store.h"
#include "engine/store/store_detail.h"

namespace eng {

namespace store_detail {

// Walks s by byte position. ASCII is copied or escaped one byte at a time; a lead byte is copied
// together with its continuation bytes only when the whole sequence checks out.
void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Reading past the end gives 0, which is no continuation byte, so a sequence cut short by the
  // end of s fails the checks below without a bounds test of its own.
  auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  auto cont = [&](std::size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    unsigned c = byte(i);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // Pass valid UTF-8 through; a stray byte becomes U+FFFD so the dump always parses.
    std::size_t len = 0;
    unsigned b1 = byte(i + 1);
    if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
      // Lead byte and continuation bytes alone are not enough: E0 followed by less than A0 is an
      // overlong form, and ED followed by more than 9F is a UTF-16 surrogate.
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2) && !(c == 0xE0 && b1 < 0xA0) &&
               !(c == 0xED && b1 > 0x9F)) {
      len = 3;
    } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
               !(c == 0xF0 && b1 < 0x90) && !(c == 0xF4 && b1 > 0x8F)) {
      len = 4;
    }
    // Only the one bad byte is skipped, so what follows is examined afresh: E2 followed by the
    // letter A gives U+FFFD and then A.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  out += '"';
}

std::string float_json(float f) {
  if (!std::isfinite(f)) return "null";
  return fmt::format("{}", f);
}

std::string quoted_key(std::string_view key) {
  std::string out;
  append_json_string(out, key);
  return out;
}

}  // namespace store_detail

using store_detail::append_json_string;
using store_detail::float_json;

const char* store_type_name(StoreType type) {
  switch (type) {
    case StoreType::Int: return "int";
    case StoreType::Float: return "float";
    case StoreType::Text: return "text";
    case StoreType::Erase: return "erase";
  }
  return "?";
}

std::string StoreEntry::value_json() const {
  switch (type) {
    case StoreType::Int: return fmt::format("{}", int_value);
    case StoreType::Float: return float_json(float_value);
    case StoreType::Text: {
      std::string out;
      append_json_string(out, text_value);
      return out;
    }
    case StoreType::Erase: break;
  }
  return "null";
}

std::unique_ptr<Store> Store::open_in_memory() { return std::unique_ptr<Store>(new Store()); }

// Finds the value only if its type matches too. The pointer leads into values_, so it must not be
// kept across erase_all(), and a later write to the key changes what it points at.
const Store::Value* Store::find(std::string_view key, StoreType type) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.type != type) return nullptr;
  return &it->second;
}

std::int32_t Store::get_int(std::string_view key, std::int32_t def) const {
  const Value* v = find(key, StoreType::Int);
  return v ? v->i : def;
}

float Store::get_float(std::string_view key) const {
  const Value* v = find(key, StoreType::Float);
  return v ? v->f : 0.0f;
}

std::string Store::get_text(std::string_view key, std::string_view def) const {
  const Value* v = find(key, StoreType::Text);
  return v ? v->text : std::string(def);
}

// Ignores the type: for a key stored as text this is true, while get_int() on it still returns its
// default.
bool Store::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void Store::set_int(std::string_view key, std::int32_t value) {
  Value v;
  v.type = StoreType::Int;
  v.i = value;
  write(key, std::move(v));
}

void Store::set_float(std::string_view key, float value) {
  Value v;
  v.type = StoreType::Float;
  v.f = value;
  write(key, std::move(v));
}

void Store::set_text(std::string_view key, std::string_view value) {
  Value v;
  v.type = StoreType::Text;
  v.text = std::string(value);
  write(key, std::move(v));
}

// All three setters end here. Memory is changed first, then the mirror and the pending list, then
// the file is tried, and the observer hears last, so a read from inside it already sees the new
// value.
void Store::write(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else {
    // Replaces the whole Value, so nothing of the old type survives: a text key set to an int ends
    // with an empty text.
    it->second = std::move(value);
  }
  const Value& v = it->second;
  if (on_disk_) {
    {
      // The lock must end before persist(), which leads to code that takes mutex_ itself; a
      // std::mutex cannot be locked twice by one thread.
      std::lock_guard lock(mutex_);
      mirror_.insert_or_assign(std::string(key), v);
      // One change per key, the latest: Level set to 2 and then to 3 before either is written
      // leaves a single change holding 3, with the higher seq.
      pending_.insert_or_assign(std::string(key), Change{v, ++seq_});
    }
    persist();
  }
  if (observer_) {
    StoreEntry e{std::string(key), v.type, v.i, v.f, v.text};
    observer_(e);
  }
}

// Turns each key that is pending or mirrored into a removal under one shared seq. With A already
// written and B still waiting, both end up pending without a value.
void Store::erase_all() {
  values_.clear();
  if (on_disk_) {
    {
      std::lock_guard lock(mutex_);
      std::uint64_t seq = ++seq_;
      // Every key the file may still hold stays unsaved until the erase has reached it.
      for (auto& [key, change] : pending_) change = Change{std::nullopt, seq};
      for (const auto& entry : mirror_) {
        pending_.insert_or_assign(entry.first, Change{std::nullopt, seq});
      }
      // Cleared only after its keys have been copied into pending_ above; the other order would
      // lose track of keys already written.
      mirror_.clear();
      // Since seq_ is raised before use, a pending erase is non-zero here, and 0 is free to mean
      // that none is waiting.
      pending_erase_seq_ = seq;
    }
    persist();
  }
  // Called even when the store was already empty.
  if (observer_) observer_(StoreEntry{{}, StoreType::Erase, 0, 0.0f, {}});
}

std::vector<std::string> Store::unsaved_keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(pending_.size());
  for (const auto& entry : pending_) keys.push_back(entry.first);
  return keys;
}

bool Store::in_sync() const {
  std::lock_guard lock(mutex_);
  // Both parts count: erasing a store that has no keys leaves pending_ empty while the erase
  // itself is still waiting.
  return pending_.empty() && pending_erase_seq_ == 0;
}

// With mutex_ held; handed to the error handler on the caller's thread by deliver_notes().
void Store::note(std::string text) { notes_.push_back(std::move(text)); }

void Store::deliver_notes() {
  std::vector<std::string> notes;
  {
    std::lock_guard lock(mutex_);
    // Takes the notes out under the lock and reports them after it is released, so the handler may
    // call unsaved_keys() or in_sync(), which lock mutex_ too. Swapping also means that each note
    // is delivered once.
    notes.swap(notes_);
  }
  for (const std::string& text : notes) report_error(text);
}

void Store::report_error(std::string_view text) const {
  if (error_handler_) {
    error_handler_(text);
  } else {
    fmt::print(stderr, "{}\n", text);
  }
}

std::vector<StoreEntry> Store::entries() const {
  std::vector<StoreEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, v] : values_) out.push_back(StoreEntry{key, v.type, v.i, v.f, v.text});
  return out;
}

// Builds on entries(), so the key order is the map's. An empty store gives {}, and one int key
// gives {"Level":2}.
std::string Store::to_json() const {
  std::string out = "{";
  bool first = true;
  for (const StoreEntry& e : entries()) {
    if (!first) out += ',';
    first = false;
    append_json_string(out, e.key);
    out += ':';
    out += e.value_json();
  }
  out += '}';
  return out;
}

void Store::set_observer(std::function<void(const StoreEntry&)> observer) {
  observer_ = std::move(observer);
}

void Store::set_error_handler(std::function<void(std::string_view)> handler) {
  error_handler_ = std::move(handler);
}

}  // namespace eng
