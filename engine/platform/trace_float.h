// A float as the double with the same shortest decimal text, so a trace or analytics line shows
// 0.2 for 0.2f instead of the float's exact binary value (0.20000000298023224).
#pragma once

#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace eng {

inline double trace_float(float v) {
  const std::string text = format_float(v);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace eng
