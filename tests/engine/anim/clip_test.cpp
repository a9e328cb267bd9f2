// The playhead arithmetic both players share (which events a move from one state time to another
// passes, which clip time a state time shows), clip curve rules and field bindings.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/anim/field_binding.h"

namespace eng::test {
namespace {

std::vector<std::string> names_between(const AnimationClip& c, float from, float to,
                                       bool include_from, PlayheadMode mode) {
  std::vector<const ClipEvent*> found;
  collect_events(c, from, to, include_from, mode, found);
  std::vector<std::string> out;
  for (const ClipEvent* e : found) out.push_back(e->name);
  return out;
}

TEST(ClipEvents, PlayheadMovesPassTheRightEvents) {
  auto clip = make_clip("c", 1.0f);
  clip->add_event(event_at(0.5f, "mid"));
  clip->add_event(event_at(0.0f, "start"));
  clip->add_event(event_at(0.25f, "quarter"));
  struct Case {
    float from, to;
    bool include_from;
    PlayheadMode mode;
    std::vector<std::string> expected;
  };
  using V = std::vector<std::string>;
  const Case cases[] = {
      // A playhead just placed at 0 fires what sits there; one that moved off it does not again.
      {0.0f, 0.0f, true, PlayheadMode::Loop, V{"start"}},
      {0.0f, 0.0f, false, PlayheadMode::Loop, V{}},
      {0.0f, 0.1f, false, PlayheadMode::Loop, V{}},
      {0.2f, 0.5f, false, PlayheadMode::Loop, V{"quarter", "mid"}},
      {0.5f, 0.6f, false, PlayheadMode::Loop, V{}},
      // Across the loop wrap, and across several loops in one move, in playhead order.
      {0.9f, 1.1f, false, PlayheadMode::Loop, V{"start"}},
      {0.4f, 2.3f, false, PlayheadMode::Loop,
       V{"mid", "start", "quarter", "mid", "start", "quarter"}},
      // Unwrapped negative times behave like their wrapped images.
      {-0.8f, -0.4f, false, PlayheadMode::Loop, V{"quarter", "mid"}},
      {-0.1f, 0.1f, false, PlayheadMode::Loop, V{"start"}},
      // Backwards.
      {0.6f, 0.2f, false, PlayheadMode::Loop, V{"mid", "quarter"}},
      // A clamped playhead meets each event once, only inside the clip.
      {0.4f, 3.0f, false, PlayheadMode::Clamp, V{"mid"}},
      {-0.5f, 0.1f, false, PlayheadMode::Clamp, V{"start"}},
      {1.0f, 5.0f, false, PlayheadMode::Clamp, V{}},
      // Ping-pong meets the quarter going out (0.25) and coming back (1.75).
      {0.1f, 1.9f, false, PlayheadMode::PingPong, V{"quarter", "mid", "mid", "quarter"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names_between(*clip, c.from, c.to, c.include_from, c.mode), c.expected)
        << "from " << c.from << " to " << c.to << " mode " << static_cast<int>(c.mode);
}

TEST(ClipEvents, ATinyLoopCannotFloodAFrame) {
  auto clip = make_clip("tiny", 0.001f);
  clip->add_event(event_at(0.0f, "tick"));
  std::vector<const ClipEvent*> found;
  collect_events(*clip, 0.0f, 100.0f, false, PlayheadMode::Loop, found, 50);
  EXPECT_EQ(found.size(), 50u);
}

TEST(ClipTime, LoopShowsTheGamesOwnWrapOfTheSameNumber) {
  for (float t : {-2.75f, -0.5f, -0.0001f, 0.0f, 0.3f, 1.0f, 7.3f, 1234.567f})
    EXPECT_EQ(clip_time_at(t, 1.5f, PlayheadMode::Loop), wrap_time(t, 1.5f)) << t;
  EXPECT_EQ(clip_time_at(-1.0f, 2.0f, PlayheadMode::Clamp), 0.0f);
  EXPECT_EQ(clip_time_at(3.0f, 2.0f, PlayheadMode::Clamp), 2.0f);
  EXPECT_FLOAT_EQ(clip_time_at(2.5f, 2.0f, PlayheadMode::PingPong), 1.5f);
}

TEST(ClipCurves, RejectsBadPropertiesDuplicatesAndMixedRotations) {
  AnimationClip c("c");
  std::string why;
  EXPECT_TRUE(c.add_curve("Arm", "rotation.x", Curve::constant(1), &why));
  EXPECT_TRUE(c.add_curve("", "Gate.ratio", Curve::constant(1), &why));
  EXPECT_FALSE(c.add_curve("Arm", "rotation.x", Curve::constant(2), &why));
  EXPECT_NE(why.find("second curve"), std::string::npos) << why;
  EXPECT_FALSE(c.add_curve("Arm", "quaternion.w", Curve::constant(1), &why));
  EXPECT_NE(why.find("mixes"), std::string::npos) << why;
  EXPECT_FALSE(c.add_curve("Arm", "position.w", Curve::constant(1), &why));
  EXPECT_FALSE(c.add_curve("Arm", "position", Curve::constant(1), &why));
  EXPECT_FALSE(c.add_curve("Arm", "Gate.ratio.x", Curve::constant(1), &why));
  ASSERT_EQ(c.transform_tracks().size(), 1u);
  EXPECT_TRUE(c.transform_tracks()[0].keys_euler());
  ASSERT_EQ(c.field_tracks().size(), 1u);
  EXPECT_EQ(c.field_tracks()[0].component, "Gate");
  EXPECT_EQ(c.field_tracks()[0].field, "ratio");
}

TEST(FieldBindingTest, WritesFloatsBoolsAndIntsByNameUntilTheComponentGoes) {
  World w;
  Object* o = w.create_object("Door");
  Gate* g = o->add<Gate>();
  FieldBinding ratio, closed, stage, missing;
  ASSERT_TRUE(ratio.bind(o, "Gate", "ratio"));
  ASSERT_TRUE(closed.bind(o, "Gate", "closed"));
  ASSERT_TRUE(stage.bind(o, "Gate", "stage"));
  EXPECT_FALSE(missing.bind(o, "Gate", "nope"));
  EXPECT_FALSE(missing.bind(o, "Other", "ratio"));
  ratio.write(0.25f);
  closed.write(0.6f);
  stage.write(2.5f);
  EXPECT_EQ(g->ratio, 0.25f);
  EXPECT_TRUE(g->closed);
  EXPECT_EQ(g->stage, 2);  // ties go to even
  closed.write(0.5f);
  EXPECT_FALSE(g->closed);
  EXPECT_EQ(ratio.read(), 0.25f);
  w.destroy(g);
  w.frame(kFrame);
  EXPECT_FALSE(ratio.bound());
  ratio.write(1.0f);  // harmless once the component is gone
}

}  // namespace
}  // namespace eng::test
