// Tests that need a part of the machine (an offscreen GL context, the system fonts, SDL's
// offscreen window or dummy audio) skip, saying why, where it is missing. With
// HOLDRUN_REQUIRE_GL=1 in the environment (CI sets it) the same test fails with that reason
// instead, so a machine that lost its GL driver or fonts cannot pass by skipping.
//   if (!context) HOLDRUN_SKIP_OR_FAIL() << "no offscreen GL context: " << why;
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace holdrun_test {

inline bool machine_parts_required() {
  const char* v = std::getenv("HOLDRUN_REQUIRE_GL");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

inline ::testing::TestPartResult::Type missing_part_result() {
  return machine_parts_required() ? ::testing::TestPartResult::kFatalFailure
                                  : ::testing::TestPartResult::kSkip;
}

inline const char* missing_part_note() {
  return machine_parts_required()
             ? "HOLDRUN_REQUIRE_GL=1, and this machine lacks what the test needs"
             : "";
}

}  // namespace holdrun_test

// Ends the test as GTEST_SKIP() does, or as a fatal failure under HOLDRUN_REQUIRE_GL=1; the reason
// streamed into it is shown either way.
#define HOLDRUN_SKIP_OR_FAIL() \
  return GTEST_MESSAGE_(::holdrun_test::missing_part_note(), ::holdrun_test::missing_part_result())
