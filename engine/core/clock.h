// Wall-clock readings the game uses for seeds and dates: a millisecond tick
// count and the UTC date-time as 100 ns ticks since 0001-01-01. Headless runs
// install a manual clock that moves only with the frames, so a run with the
// same inputs reads the same times; its tick count starts where the run's seed
// says, so the game's reseeds from the tick count differ from seed to seed.
#pragma once

#include <cstdint>

namespace eng {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since some fixed start; wraps like a 32-bit tick counter.
  virtual int32_t tick_count_ms() const = 0;
  // 100 ns ticks since 0001-01-01 00:00 UTC.
  virtual int64_t utc_ticks() const = 0;
};

class SystemClock final : public Clock {
 public:
  int32_t tick_count_ms() const override;
  int64_t utc_ticks() const override;
};

// Starts at a given date and tick count and moves only when told.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t start_utc_ticks = kDefaultStart, uint32_t start_tick_ms = 0)
      : utc_(start_utc_ticks), start_tick_ms_(start_tick_ms) {}
  void advance(double seconds);
  int32_t tick_count_ms() const override {
    return static_cast<int32_t>(start_tick_ms_ + static_cast<uint32_t>(elapsed_ms_));
  }
  int64_t utc_ticks() const override { return utc_ + elapsed_ms_ * 10000; }
  // 2026-01-01 00:00 UTC.
  static constexpr int64_t kDefaultStart = 639'028'224'000'000'000;

 private:
  int64_t utc_;
  uint32_t start_tick_ms_;
  int64_t elapsed_ms_ = 0;
  double fraction_ms_ = 0.0;
};

// The process's clock (the system's unless another was installed).
const Clock& clock();
void set_clock(const Clock* c);

// Ticks of 1970-01-01 00:00 UTC.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

}  // namespace eng
