// A problem found in a data file: which file, where inside it (a JSON pointer such as
// "/objects/2/components/0/maxSpeed") and what was expected there. Loaders collect these instead of
// stopping at the first one, so the level checker can list every problem of every file at once.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct DataError {
  std::string file;
  std::string json_path;  // empty for a problem with the file as a whole
  std::string message;

  friend bool operator==(const DataError&, const DataError&) = default;
};

// "file:/json/path: message" (or "file: message" without a path).
std::string to_string(const DataError& e);

// One JSON pointer step: "/" and "~" inside a key are escaped as "~1" and "~0".
std::string json_path_key(std::string_view key);
std::string json_path_index(size_t index);

}  // namespace eng
