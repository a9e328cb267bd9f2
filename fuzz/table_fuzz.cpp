// Localization tables: any bytes, read as a table. Reading never crashes and every problem has a
// place; a table it accepts is also valid JSON to an independent reader, with the same keys and
// texts.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::TextTable table;
  std::vector<eng::TableError> errors;
  const bool ok = eng::parse_table(text, "fuzz.json", &table, &errors);
  if (ok != errors.empty()) std::abort();
  if (errors.size() > static_cast<size_t>(eng::kMaxTableErrors) + 1) std::abort();
  for (const eng::TableError& e : errors) {
    if (e.file != "fuzz.json" || e.message.empty() || e.line < 0 || e.column < 0) std::abort();
    if ((e.line == 0) != (e.column == 0)) std::abort();
  }
  if (!ok) return 0;

  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || doc.size() != table.size()) std::abort();
  for (const auto& [key, value] : table) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string() || it->get<std::string>() != value) std::abort();
  }
  return 0;
}
