/*
 * Drives a world frame by frame and checks which hooks and phases run, in what order, and how time
 * feeds them. A component and a set of world hooks write to one journal, so the order of its lines
 * is the order of the phases. The other tests count physics steps or read the clock after frames
 * of a known length. Time scale and fixed step are set on the world before the frames that depend
 * on them.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace eng::test {
namespace {

using Lines = std::vector<std::string>;

class Stepper : public Component {
  ENG_COMPONENT(Stepper)
 public:
  Journal* j = nullptr;
  Routine Waits() {
    // Each turn spans one frame: it resumes after the updates, then again once rendering is over.
    // Started from on_start, it only reaches its first wait in that frame and logs nothing there.
    for (;;) {
      co_await next_frame();
      j->add("routine");
      co_await end_of_frame();
      j->add("end-of-frame");
    }
  }
  void on_start() override { start_routine(Waits()); }
  void on_update() override { j->add("update"); }
  void on_physics_step() override { j->add("physics"); }
  void on_late_step() override { j->add("late"); }
};

TEST(Frame, StepsRunInTheDocumentedOrder) {
  World w;
  Journal j;
  w.hooks().physics_world.push_back([&](float) { j.add("world-step"); });
  w.hooks().before_updates.push_back([&] { j.add("ui"); });
  w.hooks().animate.push_back([&] { j.add("animate"); });
  w.hooks().render.push_back([&] { j.add("render"); });
  w.hooks().scene_loaded.push_back([&](int i) { j.add("scene " + std::to_string(i)); });
  w.register_scene(1, "next", [](World&) {});
  w.create_object("s")->add<Stepper>()->j = &j;
  w.time().set_fixed_delta_time(1.0f / 60.0f);
  w.frame(1.0f / 60.0f);  // start runs, the routine begins waiting
  j.clear();
  w.load_scene(1);
  // Frame and fixed step are both 1/60 s, so exactly one physics step is due. The load asked for
  // above is carried out only after the end-of-frame routines, which puts "scene 1" last.
  w.frame(1.0f / 60.0f);
  EXPECT_EQ(j.lines, (Lines{"physics", "world-step", "ui", "update", "routine", "animate", "late",
                            "render", "end-of-frame", "scene 1"}));
}

TEST(Frame, PhysicsStepsComeFromAccumulatedScaledTime) {
  struct Case {
    float step, scale;
    int frames, expected;
  };
  // Sixty frames make one second: 1 / 0.02 gives 50 steps, and half speed gives 0.5 / 0.01 = 50. A
  // zero scale or a zero step means no physics. The last case must give one step per frame for 600
  // frames, so rounding may neither drop nor add one.
  for (const Case& c :
       {Case{0.02f, 1.0f, 60, 50}, Case{0.01f, 0.5f, 60, 50}, Case{0.02f, 0.0f, 60, 0},
        Case{0.0f, 1.0f, 60, 0}, Case{0.0f, 0.0f, 60, 0}, Case{1.0f / 60.0f, 1.0f, 600, 600}}) {
    World w;
    int steps = 0;
    w.hooks().physics_world.push_back([&](float dt) {
      ++steps;
      EXPECT_FLOAT_EQ(dt, c.step);
      EXPECT_FLOAT_EQ(w.time().delta_time(), c.step)
          << "frame time reads as the step inside physics";
    });
    w.time().set_fixed_delta_time(c.step);
    w.time().set_time_scale(c.scale);
    run_frames(w, c.frames);
    EXPECT_EQ(steps, c.expected) << "step " << c.step << " scale " << c.scale;
  }
}

TEST(Frame, AHitchIsCappedAndNeverSpirals) {
  World w;
  int steps = 0;
  w.hooks().physics_world.push_back([&](float) { ++steps; });
  w.time().set_fixed_delta_time(0.0001f);
  w.frame(5.0f);
  // Even the capped third of a second would hold about 3333 steps of 0.0001 s, so the number of
  // steps per frame needs a limit of its own.
  EXPECT_LE(steps, 16);
  EXPECT_NEAR(w.time().delta_time(), 1.0f / 3.0f, 1e-6) << "scaled frame time is capped";
  EXPECT_FLOAT_EQ(w.time().unscaled_delta_time(), 5.0f);
}

TEST(Frame, TimeCountersAdvance) {
  World w;
  w.time().set_time_scale(0.5f);
  run_frames(w, 60);
  EXPECT_EQ(w.time().frame_count(), 60u);
  EXPECT_NEAR(w.time().time(), 0.5, 1e-5);
  EXPECT_NEAR(w.time().unscaled_time(), 1.0, 1e-5);
}

}  // namespace
}  // namespace eng::test
