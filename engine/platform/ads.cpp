// Shared by every ads backend: the JSON form of analytics fields, for traces and the analytics log.
#include "engine/platform/ads.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/platform/trace_float.h"

namespace eng {

AnalyticsField::AnalyticsField(std::string k, float v) : key(std::move(k)), value(trace_float(v)) {}

std::string analytics_json_members(const AnalyticsFields& fields) {
  std::string out;
  for (const AnalyticsField& f : fields) {
    if (!out.empty()) out += ',';
    out += json_quote(f.key);
    out += ':';
    if (auto* i = std::get_if<int64_t>(&f.value))
      out += std::to_string(*i);
    else if (auto* d = std::get_if<double>(&f.value))
      out += format_double(*d);
    else if (auto* b = std::get_if<bool>(&f.value))
      out += *b ? "true" : "false";
    else
      out += json_quote(std::get<std::string>(f.value));
  }
  return out;
}

}  // namespace eng
