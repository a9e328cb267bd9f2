// The state-machine animator: parameters and triggers, transitions (conditions, exit times, Any
// State, cross-fades), play at a normalised time, speed multipliers, blend trees, absolute bone
// writes, events, enabling and rebinding to a copied skeleton.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/anim/library.h"
#include "engine/core/log.h"
#include "engine/data/instantiate.h"

namespace eng::test {
namespace {

// A clip holding one pose: the hips at x = hips_x, the spine turned spine_yaw degrees about Y.
// The hips' x also ramps by `ramp` over the clip, so the pose shows where the playhead is.
std::shared_ptr<AnimationClip> pose_clip(const std::string& name, float hips_x, float spine_yaw,
                                         float length = 1.0f, WrapMode wrap = WrapMode::Loop,
                                         float ramp = 0.0f) {
  auto c = make_clip(name, length, wrap);
  curve(*c, "Hips", "position.x", Curve::linear(0, hips_x, length, hips_x + ramp));
  curve(*c, "Hips/Spine", "rotation.y", Curve::constant(spine_yaw));
  return c;
}

AnimatorCondition when(const AnimatorController& ctl, const char* param, ConditionMode mode,
                       float threshold = 0) {
  return {ctl.find_parameter(param), mode, threshold};
}

AnimatorTransition go(int from, int to, std::vector<AnimatorCondition> conds,
                      float duration = 0.0f) {
  AnimatorTransition t;
  t.from = from;
  t.to = to;
  t.conditions = std::move(conds);
  t.duration = duration;
  return t;
}

// Idle (x 0, yaw 0), Run (x 10, yaw 90), Jump (x 20, non-looping, 1 s).
struct Rig {
  std::shared_ptr<AnimatorController> ctl = std::make_shared<AnimatorController>();
  int idle, run, jump;

  Rig() {
    ctl->name = "rig";
    ctl->add_parameter("Run", ParameterType::Trigger);
    ctl->add_parameter("Idle", ParameterType::Trigger);
    ctl->add_parameter("RunB", ParameterType::Bool);
    ctl->add_parameter("RunSpeed", ParameterType::Float, 1.0f);
    ctl->add_parameter("DanceIndex", ParameterType::Int, 1.0f);
    idle = ctl->add_state("Idle", pose_clip("idle", 0, 0, 1.0f, WrapMode::Loop, 1.0f));
    run = ctl->add_state("Run", pose_clip("run", 10, 90));
    jump = ctl->add_state("Jump", pose_clip("jump", 20, 0, 1.0f, WrapMode::Once));
  }
  Animator* attach(Object* body) {
    auto* a = body->add<Animator>();
    a->set_controller(ctl);
    return a;
  }
};

TEST(Animator, TriggersStaySetUntilATransitionTakesThem) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->add_transition(go(rig.idle, rig.run, {when(*rig.ctl, "Run", ConditionMode::If)}));
  rig.ctl->add_transition(go(rig.run, rig.idle, {when(*rig.ctl, "Idle", ConditionMode::If)}));
  Animator* a = rig.attach(sk.body);
  // Nothing leaving Idle uses "Idle": it stays set for as long as it takes.
  a->set_trigger("Idle");
  run_frames(w, 30);
  EXPECT_TRUE(a->get_bool("Idle"));
  EXPECT_EQ(a->current_state_name(), "Idle");
  a->set_trigger("Run");
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Run");
  EXPECT_FALSE(a->get_bool("Run"));  // taken
  // The stale trigger now takes the animator straight back, and is used up doing so.
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Idle");
  EXPECT_FALSE(a->get_bool("Idle"));
  // A reset trigger never fires.
  a->set_trigger(Animator::parameter_id("Run"));
  a->reset_trigger("Run");
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Idle");
}

TEST(Animator, InOrEnteringCoversTheTargetOfARunningTransition) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->add_transition(go(rig.idle, rig.run, {when(*rig.ctl, "RunB", ConditionMode::If)}, 0.5f));
  Animator* a = rig.attach(sk.body);
  w.frame(kFrame);
  a->set_bool("RunB", true);
  w.frame(kFrame);
  EXPECT_TRUE(a->is_in_transition());
  EXPECT_TRUE(a->is_in_or_entering("Run"));
  EXPECT_TRUE(a->is_in_or_entering("Idle"));
  EXPECT_FALSE(a->is_in_state("Run"));
  EXPECT_EQ(a->current_state_name(), "Idle");
  EXPECT_EQ(a->next_state_name(), "Run");
  run_frames(w, 31);  // 0.5 s and a frame
  EXPECT_FALSE(a->is_in_transition());
  EXPECT_TRUE(a->is_in_state("Run"));
  EXPECT_FALSE(a->is_in_or_entering("Idle"));
}

TEST(Animator, CrossFadeMidpointIsTheBlendOfBothPoses) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->states[rig.idle].clip = pose_clip("still", 0, 0);
  rig.ctl->add_transition(go(rig.idle, rig.run, {when(*rig.ctl, "Run", ConditionMode::If)}, 1.0f));
  Animator* a = rig.attach(sk.body);
  w.frame(kFrame);
  a->set_trigger("Run");
  w.frame(kFrame);  // the fade starts at weight 0
  EXPECT_NEAR(sk.hips->local_position().x, 0.0f, 1e-5f);
  run_frames(w, 30);  // half of the 1 s fade
  EXPECT_TRUE(a->is_in_transition());
  EXPECT_NEAR(sk.hips->local_position().x, 5.0f, 1e-3f);
  // Unkeyed axes come from the rest pose on both sides.
  EXPECT_NEAR(sk.hips->local_position().y, 1.0f, 1e-6f);
  EXPECT_NEAR(angle(sk.spine->local_rotation(), from_euler(0, 45, 0)), 0.0f, 0.05f);
  run_frames(w, 31);
  EXPECT_FALSE(a->is_in_transition());
  EXPECT_NEAR(sk.hips->local_position().x, 10.0f, 1e-5f);
}

TEST(Animator, ExitTimeTransitions) {
  World w;
  Skeleton sk(w);
  Rig rig;
  // A one-shot jump that hands over to Idle at 90 %.
  AnimatorTransition out = go(rig.jump, rig.idle, {});
  out.has_exit_time = true;
  out.exit_time = 0.9f;
  rig.ctl->add_transition(out);
  // From the looping Idle, RunB only counts at the half-way point of a loop.
  AnimatorTransition half = go(rig.idle, rig.run, {when(*rig.ctl, "RunB", ConditionMode::If)});
  half.has_exit_time = true;
  half.exit_time = 0.5f;
  rig.ctl->add_transition(half);
  Animator* a = rig.attach(sk.body);
  ASSERT_TRUE(a->play("Jump"));
  run_frames(w, 52);  // 0.85 s
  EXPECT_EQ(a->current_state_name(), "Jump");
  run_frames(w, 6);  // past 0.9
  EXPECT_EQ(a->current_state_name(), "Idle");

  run_frames(w, 42);  // about 0.75 into Idle's first loop
  a->set_bool("RunB", true);
  run_frames(w, 30);  // about 1.25: the 0.5 mark went by before RunB held
  EXPECT_EQ(a->current_state_name(), "Idle");
  run_frames(w, 20);  // about 1.58: past the second loop's mark
  EXPECT_EQ(a->current_state_name(), "Run");
}

TEST(Animator, FloatParameterMultipliesTheStateSpeedAndTimeScaleApplies) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->states[rig.run].speed_parameter = rig.ctl->find_parameter("RunSpeed");
  Animator* a = rig.attach(sk.body);
  a->play("Run");
  w.frame(kFrame);
  a->set_float("RunSpeed", 2.0f);
  run_frames(w, 30);
  EXPECT_NEAR(a->current_normalized_time(), 1.0f, 1e-4f);
  a->set_float("RunSpeed", 0.0f);
  run_frames(w, 30);
  EXPECT_NEAR(a->current_normalized_time(), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(a->get_float("RunSpeed"), 0.0f);
  a->set_float("RunSpeed", 1.0f);
  w.time().set_time_scale(0.5f);
  run_frames(w, 60);
  EXPECT_NEAR(a->current_normalized_time(), 1.5f, 1e-4f);
  // An animator on unscaled time keeps moving when the game is paused.
  w.time().set_time_scale(0.0f);
  a->unscaled_time = true;
  run_frames(w, 30);
  EXPECT_NEAR(a->current_normalized_time(), 2.0f, 1e-4f);
}

TEST(Animator, AnyStateTransitionsAndRestartingTheSameState) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->add_parameter("FallB", ParameterType::Bool);
  AnimatorTransition fall = go(-1, rig.jump, {when(*rig.ctl, "FallB", ConditionMode::If)});
  rig.ctl->add_transition(fall);
  rig.ctl->add_transition(go(rig.idle, rig.run, {when(*rig.ctl, "RunB", ConditionMode::If)}));
  Animator* a = rig.attach(sk.body);
  a->play("Run");
  w.frame(kFrame);
  a->set_bool("FallB", true);
  a->set_bool("RunB", true);
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Jump");
  // Any State does not restart the state it leads to unless allowed.
  run_frames(w, 30);
  EXPECT_NEAR(a->current_normalized_time(), 0.5f, 1e-4f);
  rig.ctl->transitions[0].can_transition_to_self = true;
  run_frames(w, 30);
  EXPECT_NEAR(a->current_normalized_time(), 0.0f, 1e-6f);
  // Any State goes first: with both holding, Idle -> Run never wins.
  a->play("Idle");
  rig.ctl->transitions[0].can_transition_to_self = false;
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Jump");
}

TEST(Animator, NumberConditions) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->add_transition(go(rig.idle, rig.run,
                             {when(*rig.ctl, "DanceIndex", ConditionMode::Equals, 3),
                              when(*rig.ctl, "RunSpeed", ConditionMode::Greater, 1.5f)}));
  rig.ctl->add_transition(
      go(rig.run, rig.idle, {when(*rig.ctl, "RunSpeed", ConditionMode::Less, 0.5f)}));
  Animator* a = rig.attach(sk.body);
  a->set_integer("DanceIndex", 3);
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Idle");
  a->set_float("RunSpeed", 2.0f);
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Run");
  EXPECT_EQ(a->get_integer("DanceIndex"), 3);
  a->set_float("RunSpeed", 0.25f);
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Idle");
}

TEST(Animator, PlayByNameOrIdAtANormalisedTime) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->states[rig.run].clip = pose_clip("run_ramp", 10, 90, 2.0f, WrapMode::Loop, 2.0f);
  Animator* a = rig.attach(sk.body);
  run_frames(w, 10);
  ASSERT_TRUE(a->play("Run", 0.25f));
  EXPECT_EQ(a->current_state_name(), "Run");  // at once, before any frame
  w.frame(kFrame);
  EXPECT_FLOAT_EQ(a->current_normalized_time(), 0.25f);
  EXPECT_NEAR(sk.hips->local_position().x, 10.5f, 1e-4f);
  EXPECT_EQ(a->current_state_full_path_id(), Animator::parameter_id("Base Layer.Run"));
  EXPECT_EQ(a->current_state_name_id(), Animator::parameter_id("Run"));
  // The id read back replays the state elsewhere (as a clone does after a cut).
  const int id = a->current_state_full_path_id();
  a->play("Idle");
  w.frame(kFrame);
  ASSERT_TRUE(a->play(id, 2.75f));
  w.frame(kFrame);
  EXPECT_EQ(a->current_state_name(), "Run");
  EXPECT_NEAR(sk.hips->local_position().x, 11.5f, 1e-4f);  // 2.75 loops: three quarters in
  LogCapture quiet;
  EXPECT_FALSE(a->play("Nope"));
  EXPECT_TRUE(quiet.contains(LogLevel::Warning, "Animator on Body has no state 'Nope'"));
}

TEST(Animator, BonesAreWrittenAbsolutelySoALateStepPinIsUndone) {
  World w;
  Skeleton sk(w);
  Rig rig;
  Animator* a = rig.attach(sk.body);
  a->play("Run");
  auto* pin = sk.body->add<Gate>();
  // The crawl pins the hips' depth after animation; it must neither vanish mid-frame nor add up.
  pin->late = [&](Gate&) {
    const vec3 p = sk.hips->local_position();
    sk.hips->set_local_position({p.x, p.y, p.z + 0.25f});
    sk.spine->set_local_rotation(sk.spine->local_rotation() * from_euler(0, 0, 5));
  };
  for (int i = 0; i < 100; ++i) {
    w.frame(kFrame);
    EXPECT_NEAR(sk.hips->local_position().z, 0.25f, 1e-6f) << "frame " << i;
    EXPECT_NEAR(angle(sk.spine->local_rotation(), from_euler(0, 90, 0) * from_euler(0, 0, 5)), 0.0f,
                0.05f);
  }
}

TEST(Animator, BlendTreeOnAFloatParameter) {
  World w;
  Skeleton sk(w);
  Rig rig;
  AnimatorState& run = rig.ctl->states[rig.run];
  const int bend = rig.ctl->add_parameter("BendRatio", ParameterType::Float);
  run.clip = nullptr;
  run.blend_parameter = bend;
  run.children = {{"upright", pose_clip("upright", 10, 0), 0.0f},
                  {"lean", pose_clip("lean", 20, 90), 1.0f}};
  Animator* a = rig.attach(sk.body);
  a->play("Run");
  a->set_float("BendRatio", 0.25f);
  w.frame(kFrame);
  EXPECT_NEAR(sk.hips->local_position().x, 12.5f, 1e-4f);
  EXPECT_NEAR(angle(sk.spine->local_rotation(), from_euler(0, 22.5f, 0)), 0.0f, 0.05f);
  a->set_float("BendRatio", 3.0f);  // held at the last clip
  w.frame(kFrame);
  EXPECT_NEAR(sk.hips->local_position().x, 20.0f, 1e-4f);
}

TEST(Animator, EventsWithArgumentsAndNoneWhileDisabled) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->states[rig.idle].clip->add_event(int_event_at(0.5f, "ThrowShoesOnFinish", 2));
  rig.ctl->states[rig.idle].clip->add_event(event_at(0.0f, "SetSuperIdleBool"));
  Animator* a = rig.attach(sk.body);
  auto* gate = sk.body->add<Gate>();
  run_frames(w, 70);  // starts at 0, passes 0.5, wraps at 1.0
  EXPECT_EQ(gate->events, (std::vector<std::string>{"SetSuperIdleBool", "ThrowShoesOnFinish(2)",
                                                    "SetSuperIdleBool"}));
  gate->events.clear();
  a->set_enabled(false);
  const vec3 held = sk.hips->local_position();
  const float t = a->current_normalized_time();
  run_frames(w, 120);
  EXPECT_TRUE(gate->events.empty());
  EXPECT_EQ(sk.hips->local_position(), held);
  EXPECT_EQ(a->current_normalized_time(), t);
  a->set_enabled(true);
  run_frames(w, 40);
  EXPECT_EQ(gate->events, std::vector<std::string>{"ThrowShoesOnFinish(2)"});
}

TEST(Animator, ReactivationStartsOverFromTheDefaults) {
  World w;
  Skeleton sk(w);
  Rig rig;
  Animator* a = rig.attach(sk.body);
  a->play("Run");
  a->set_float("RunSpeed", 3.0f);
  run_frames(w, 10);
  sk.body->set_active(false);
  sk.body->set_active(true);
  EXPECT_EQ(a->current_state_name(), "Idle");
  EXPECT_FLOAT_EQ(a->get_float("RunSpeed"), 1.0f);
}

TEST(Animator, RebindDrivesTheCopyAndNotTheOriginal) {
  World w;
  Skeleton original(w, "Body");
  Skeleton copy(w, "Body(Clone)");
  copy.hips->set_local_position({7, 7, 7});  // wherever the copy was left
  Rig rig;
  Animator* a = rig.attach(original.body);
  a->play("Idle");
  w.frame(kFrame);
  const vec3 left = original.hips->local_position();
  a->rebind(copy.body);
  a->play("Run", 0.5f);
  run_frames(w, 5);
  EXPECT_NEAR(copy.hips->local_position().x, 10.0f, 1e-5f);
  // The unkeyed axes take the original's rest pose, not whatever the copy held.
  EXPECT_NEAR(copy.hips->local_position().y, 1.0f, 1e-6f);
  EXPECT_NEAR(angle(copy.spine->local_rotation(), from_euler(0, 90, 0)), 0.0f, 0.05f);
  EXPECT_EQ(original.hips->local_position(), left);
}

TEST(Animator, AnInstantiatedRunnerOwnsItsAnimator) {
  World w;
  Skeleton sk(w);
  Rig rig;
  rig.ctl->name = "test/rig_by_name";
  AnimationLibrary::shared().add_controller(rig.ctl);
  auto made = std::make_unique<Animator>();
  made->controller = "test/rig_by_name";
  sk.body->add_component(std::move(made));
  Object* clone = instantiate(sk.body);
  ASSERT_NE(clone, nullptr);
  Animator* mine = clone->get<Animator>();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->controller, "test/rig_by_name");
  ASSERT_TRUE(mine->play("Run"));
  w.frame(kFrame);
  EXPECT_NEAR(clone->find_child("Hips")->local_position().x, 10.0f, 1e-5f);
  EXPECT_NEAR(sk.hips->local_position().x, 0.0f, 1e-5f);
  AnimationLibrary::shared().clear();
}

TEST(Animator, UnknownParametersWarnOnce) {
  World w;
  Skeleton sk(w);
  Rig rig;
  Animator* a = rig.attach(sk.body);
  LogCapture log;
  for (int i = 0; i < 5; ++i) a->set_float("Nope", 1.0f);
  a->set_float("RunB", 1.0f);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Animator on Body has no parameter 'Nope'"));
  EXPECT_TRUE(
      log.contains(LogLevel::Warning, "Animator on Body parameter 'RunB' is a Bool, not a Float"));
}

}  // namespace
}  // namespace eng::test
