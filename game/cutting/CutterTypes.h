// How a blade cuts and how a blade that does not cut hits.
#pragma once

#include <cstdint>

#include "engine/data/fields.h"

// The numbers are repeated in the name table below, so the two must change together.
enum class EObstacleCuttingType : int32_t {
  Undefined = 0,
  Horizontal = 1,
  HorizontalBendSafe = 2,
  Vertical = 3
};
enum class EObstacleHitType : int32_t { Undefined = 0, FromBehind = 1, Frontal = 2 };

// A new enum value needs its own row here, as nothing derives the names.
template <>
struct eng::EnumNames<EObstacleCuttingType> {
  static const EnumNameList& get() {
    // Built once on the first call, so the returned reference stays valid afterwards.
    static const EnumNameList names{
        {"Undefined", 0}, {"Horizontal", 1}, {"HorizontalBendSafe", 2}, {"Vertical", 3}};
    return names;
  }
};

template <>
struct eng::EnumNames<EObstacleHitType> {
  static const EnumNameList& get() {
    static const EnumNameList names{{"Undefined", 0}, {"FromBehind", 1}, {"Frontal", 2}};
    return names;
  }
};
