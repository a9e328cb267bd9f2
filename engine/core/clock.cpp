/*
 * Reads time from the system's clocks or from one moved by hand, and keeps the process-wide
 * pointer through which callers reach the installed one.
 */
#include "engine/core/clock.h"

#include <chrono>

namespace eng {

namespace {
const SystemClock g_system;
const Clock* g_clock = &g_system;
}  // namespace

int32_t SystemClock::tick_count_ms() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  // Keeps the low 32 bits, so the count turns negative after 2^31 ms, about 24.9 days.
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

int64_t SystemClock::utc_ticks() const {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const int64_t hundred_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 100;
  return kUnixEpochTicks + hundred_ns;
}

void ManualClock::advance(double seconds) {
  fraction_ms_ += seconds * 1000.0;
  // Whole milliseconds move on and the rest is carried: two steps of 16.6 ms add 16, then 17,
  // leaving 0.2.
  const auto whole = static_cast<int64_t>(fraction_ms_);
  elapsed_ms_ += whole;
  fraction_ms_ -= static_cast<double>(whole);
}

const Clock& clock() { return *g_clock; }
// The pointer is borrowed, so an installed clock must outlive its use here.
void set_clock(const Clock* c) { g_clock = c ? c : &g_system; }

}  // namespace eng
