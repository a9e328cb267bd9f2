// Frame timing as the game sees it. The world advances it once per frame;
// game code reads it through world().time().
#pragma once

#include <cstdint>

namespace eng {

class Time {
 public:
  // Frame time in scaled seconds; inside a physics hook it is the step length.
  float delta_time() const { return in_physics_step_ ? fixed_delta_time_ : delta_time_; }
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0.0f ? 0.0f : s; }
  // Length of one physics step in scaled time; 0 pauses physics.
  float fixed_delta_time() const { return fixed_delta_time_; }
  void set_fixed_delta_time(float s) { fixed_delta_time_ = s < 0.0f ? 0.0f : s; }
  // Scaled seconds since start, and since the active scene was loaded.
  double time() const { return time_; }
  double unscaled_time() const { return unscaled_time_; }
  double scene_time() const { return time_ - scene_start_time_; }
  uint64_t frame_count() const { return frame_count_; }
  // -1 means no target; backends that pace frames read it.
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  // A long hitch counts as at most this much scaled time.
  float max_frame_step() const { return max_frame_step_; }
  bool in_physics_step() const { return in_physics_step_; }

 private:
  friend class World;
  float delta_time_ = 0.0f;
  float unscaled_delta_time_ = 0.0f;
  float time_scale_ = 1.0f;
  float fixed_delta_time_ = 0.02f;
  double physics_accumulator_ = 0.0;
  double time_ = 0.0;
  double unscaled_time_ = 0.0;
  double scene_start_time_ = 0.0;
  uint64_t frame_count_ = 0;
  int target_frame_rate_ = -1;
  float max_frame_step_ = 1.0f / 3.0f;
  bool in_physics_step_ = false;
};

}  // namespace eng
