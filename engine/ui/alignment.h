// Where content sits inside a rectangle: used by texts and layout groups.
#pragma once

#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {

enum class Alignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// The alignment as fractions of the free space: x 0 left .. 1 right, y 0 bottom .. 1 top.
inline vec2 alignment_fraction(Alignment a) {
  const int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

template <>
struct EnumNames<Alignment> {
  static const EnumNameList& get() {
    static const EnumNameList names = {
        {"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
        {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
        {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8},
    };
    return names;
  }
};

}  // namespace eng
