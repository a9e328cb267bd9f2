// What the store's sources share inside the room: the JSON text of keys and values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng::store_detail {

// A long list of bad rows or unsaved keys is cut short in a note after this many.
inline constexpr std::size_t kBadRowsNamed = 8;

// Appends s as a JSON string; a byte that is not valid UTF-8 becomes U+FFFD, so the text parses.
void append_json_string(std::string& out, std::string_view s);
// A float as JSON: the shortest text that reads back the same, or null for NaN and infinities.
std::string float_json(float f);
// A key as it is named in notes: in double quotes, escaped as JSON.
std::string quoted_key(std::string_view key);

}  // namespace eng::store_detail
