// The clip player as obstacles use it: absolute writes every frame, keyed component fields and
// named events before the late step, an unwrapped state time whose shown pose is wrap_time of
// that time, stop / set time / play, several states at once, and events changed at run time.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/anim/library.h"
#include "engine/core/log.h"

namespace eng::test {
namespace {

// A door that slides from x = 0 to x = 2 over a 2 s loop, closes (bool) in its second half and
// keys a ratio from 0 to 1, with an event at 1.5 s carrying an int.
std::shared_ptr<AnimationClip> door_clip(WrapMode wrap = WrapMode::Loop) {
  auto c = make_clip("door", 2.0f, wrap);
  curve(*c, "Panel", "position.x", Curve::linear(0, 0, 2, 2));
  curve(*c, "", "Gate.ratio", Curve::linear(0, 0, 2, 1));
  curve(*c, "", "Gate.closed", Curve({{0, 0, 0, INFINITY}, {1, 1, INFINITY, 0}, {2, 1, 0, 0}}));
  c->add_event(int_event_at(1.5f, "MakeObstacleClosed", 7));
  return c;
}

struct Door {
  Object* obj;
  Object* panel;
  Gate* gate;
  ClipPlayer* player;

  // With player_first the keyed component only arrives after the player has its clips.
  explicit Door(World& w, std::shared_ptr<AnimationClip> clip = door_clip(),
                bool player_first = false) {
    obj = w.create_object("Door");
    panel = w.create_object("Panel", obj);
    if (!player_first) gate = obj->add<Gate>();
    player = obj->add<ClipPlayer>();
    player->add_clip(std::move(clip));
    player->clip = "door";
    if (player_first) gate = obj->add<Gate>();
  }
};

TEST(ClipPlayer, WritesAbsoluteValuesSoALateStepPinIsUndoneNextFrame) {
  World w;
  Door d(w);
  d.player->play();
  // Every late step pushes the panel sideways and down; the next frame's animation must put it
  // back to the clip's value instead of building on the pin.
  d.gate->late = [&](Gate&) {
    d.panel->set_local_position(d.panel->local_position() + vec3(0.5f, -1.0f, 0));
  };
  for (int i = 1; i <= 100; ++i) {
    w.frame(kFrame);
    const float t = wrap_time(d.player->state("door")->time(), 2.0f);
    // After the late step: clip value + one pin, never more.
    EXPECT_NEAR(d.panel->local_position().x, t + 0.5f, 1e-4f) << "frame " << i;
    // y is not keyed: the clip player leaves unkeyed axes alone, so the pins there do add up.
    EXPECT_NEAR(d.panel->local_position().y, -1.0f * i, 1e-3f) << "frame " << i;
  }
}

TEST(ClipPlayer, KeyedFieldsChangeWithTheClipBeforeTheLateStep) {
  for (bool player_first : {false, true}) {
    World w;
    Door d(w, door_clip(), player_first);
    std::vector<std::pair<float, bool>> seen;
    d.gate->late = [&](Gate& g) { seen.emplace_back(g.ratio, g.closed); };
    d.player->play();
    ClipState* s = d.player->state("door");
    s->set_time(0.5f);
    w.frame(kFrame);  // a placed playhead shows exactly its time
    s->set_time(1.25f);
    w.frame(kFrame);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0].first, 0.25f) << player_first;
    EXPECT_FALSE(seen[0].second);
    EXPECT_FLOAT_EQ(seen[1].first, 0.625f) << player_first;
    EXPECT_TRUE(seen[1].second);
  }
}

TEST(ClipPlayer, EventsFireOncePerPassBeforeTheLateStepAcrossLoopWraps) {
  World w;
  Door d(w);
  std::vector<std::string> journal;
  d.gate->journal = &journal;
  d.player->play();
  // Three full loops (6 s) pass the event three times: at 1.5, 3.5 and 5.5 s.
  run_frames(w, 360);
  EXPECT_EQ(d.gate->events,
            (std::vector<std::string>{"MakeObstacleClosed(7)", "MakeObstacleClosed(7)",
                                      "MakeObstacleClosed(7)"}));
  // Within its frame the event comes after the updates and before the late step.
  const auto at = std::find(journal.begin(), journal.end(), "event MakeObstacleClosed(7)");
  ASSERT_NE(at, journal.end());
  EXPECT_EQ(*(at - 1), "update");
  EXPECT_EQ(*(at + 1), "late");
}

TEST(ClipPlayer, NoEventsWhileDisabledAndNoneTwiceWhenTimeStandsStill) {
  World w;
  Door d(w);
  d.player->play();
  d.player->state("door")->set_time(1.4f);
  w.frame(kFrame);
  d.player->set_enabled(false);
  run_frames(w, 30);  // the playhead would have passed 1.5 s
  EXPECT_TRUE(d.gate->events.empty());
  EXPECT_NEAR(d.player->state("door")->time(), 1.4f, 1e-6f);  // disabled: time and pose hold
  d.player->set_enabled(true);
  w.time().set_time_scale(0.0f);
  run_frames(w, 30);
  EXPECT_TRUE(d.gate->events.empty());
  w.time().set_time_scale(1.0f);
  run_frames(w, 10);
  EXPECT_EQ(d.gate->events, std::vector<std::string>{"MakeObstacleClosed(7)"});
}

TEST(ClipPlayer, StateTimeIsUnwrappedAndTheShownPoseIsItsWrap) {
  World w;
  Door d(w);
  d.player->play();
  ClipState* s = d.player->state("door");
  const float length = s->length();
  // An obstacle starting with an offset larger than the clip starts at a negative time.
  const float offset = 3.3f;
  s->set_time(length - offset);
  std::vector<float> times;
  d.gate->late = [&](Gate&) {
    times.push_back(s->time());
    EXPECT_NEAR(d.panel->local_position().x, wrap_time(s->time(), length), 1e-5f) << s->time();
  };
  run_frames(w, 600);  // 10 s: from -1.3 s well past the length
  ASSERT_EQ(times.size(), 600u);
  EXPECT_FLOAT_EQ(times.front(), length - offset);
  EXPECT_NEAR(times.back(), length - offset + 599 * kFrame, 1e-3f);
  EXPECT_GT(times.back(), 4 * length);  // never wrapped
}

TEST(ClipPlayer, StopThenSetTimeThenPlayContinuesFromTheTimeSet) {
  World w;
  Door d(w);
  d.player->play();
  run_frames(w, 20);
  d.player->stop();
  EXPECT_FALSE(d.player->is_playing());
  EXPECT_EQ(d.player->state("door")->time(), 0.0f);  // stop rewinds
  d.player->state("door")->set_time(1.2f);
  ASSERT_TRUE(d.player->play("door"));
  w.frame(kFrame);
  EXPECT_FLOAT_EQ(d.player->state("door")->time(), 1.2f);
  EXPECT_NEAR(d.panel->local_position().x, 1.2f, 1e-5f);
  w.frame(kFrame);
  EXPECT_NEAR(d.player->state("door")->time(), 1.2f + kFrame, 1e-6f);
  // Playing what already plays does not restart it.
  d.player->play("door");
  w.frame(kFrame);
  EXPECT_NEAR(d.player->state("door")->time(), 1.2f + 2 * kFrame, 1e-6f);
}

TEST(ClipPlayer, OnceStopsAndRewindsClampForeverHolds) {
  World w;
  Door once(w, door_clip(WrapMode::Once));
  once.player->play();
  run_frames(w, 150);  // 2.5 s
  EXPECT_FALSE(once.player->is_playing());
  EXPECT_EQ(once.player->state("door")->time(), 0.0f);
  EXPECT_NEAR(once.panel->local_position().x, 2.0f, 1e-5f);  // the last pose stays
  EXPECT_EQ(once.gate->events.size(), 1u);

  World w2;
  Door clamp(w2, door_clip(WrapMode::ClampForever));
  clamp.player->play();
  run_frames(w2, 300);
  EXPECT_TRUE(clamp.player->is_playing());
  EXPECT_GT(clamp.player->state("door")->time(), 4.9f);
  EXPECT_NEAR(clamp.panel->local_position().x, 2.0f, 1e-5f);
  EXPECT_EQ(clamp.gate->events.size(), 1u);
}

TEST(ClipPlayer, SpeedScalesTheStateTime) {
  World w;
  Door d(w);
  d.player->play();
  d.player->state("door")->speed = -0.5f;
  run_frames(w, 61);  // the first frame shows the placed time 0
  EXPECT_NEAR(d.player->state("door")->time(), -0.5f, 1e-5f);
  EXPECT_NEAR(d.panel->local_position().x, 1.5f, 1e-4f);
}

TEST(ClipPlayer, CopiesPlayAlongsideWithTheirOwnTimes) {
  World w;
  // Two teeth on one player; each copy drives the same clip at its own time.
  Object* saw = w.create_object("Saw");
  Object* tooth = w.create_object("Tooth", saw);
  auto* player = saw->add<ClipPlayer>();
  auto c = make_clip("tooth", 1.0f);
  curve(*c, "Tooth", "position.z", Curve::linear(0, 0, 1, 1));
  c->add_event(event_at(0.5f, "Click"));
  player->add_clip(c);
  auto* gate = saw->add<Gate>();
  ClipState* a = player->play_copy_at("tooth", 0.0f);
  ClipState* b = player->play_copy_at("tooth", 0.4f);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->is_copy());
  w.frame(kFrame);
  EXPECT_NEAR(tooth->local_position().z, 0.2f, 1e-5f);  // equal weights: the blend of 0 and 0.4
  run_frames(w, 12);                                    // b passes 0.5 s, a does not yet
  EXPECT_EQ(gate->events.size(), 1u);
  player->stop();
  EXPECT_EQ(player->states().size(), 1u);  // stopped copies go away
}

TEST(ClipPlayer, EventsCanBeReplacedAtRunTime) {
  World w;
  Door d(w);
  d.player->clear_events("door");
  d.player->add_event("door", event_at(0.1f, "SimulateMouseDown"));
  ClipEvent up = event_at(0.2f, "SimulateMouseUp");
  up.string_arg = "left";
  d.player->add_event("door", up);
  d.player->play();
  run_frames(w, 30);
  EXPECT_EQ(d.gate->events,
            (std::vector<std::string>{"SimulateMouseDown", "SimulateMouseUp[left]"}));
}

TEST(ClipPlayer, EventsGoToTheFirstComponentThatHandlesThem) {
  World w;
  Door d(w);
  auto* second = d.obj->add<Gate>();
  d.gate->only = "Other";  // the first one passes on this name
  d.player->play();
  d.player->state("door")->set_time(1.45f);
  LogCapture log;
  run_frames(w, 5);
  EXPECT_TRUE(d.gate->events.empty());
  EXPECT_EQ(second->events, std::vector<std::string>{"MakeObstacleClosed(7)"});
  second->only = "Other";
  d.player->state("door")->set_time(1.45f);
  run_frames(w, 5);
  run_frames(w, 120);
  // Nobody handles it now: reported once, not every pass.
  int reports = 0;
  for (const std::string& t : log.texts())
    reports += t.find("has no receiver") != std::string::npos;
  EXPECT_EQ(reports, 1);
}

TEST(ClipPlayer, ActivationRestartsTheMainClipAndCopiesFindClipsByName) {
  World w;
  auto clip = door_clip();
  clip->set_name("test/door_by_name");
  AnimationLibrary::shared().add_clip(clip);
  Object* obj = w.create_object("Door");
  Object* panel = w.create_object("Panel", obj);
  auto made = std::make_unique<ClipPlayer>();
  made->clip = "test/door_by_name";
  obj->add_component(std::move(made));
  ClipPlayer* player = obj->get<ClipPlayer>();
  EXPECT_TRUE(player->is_playing());  // play_automatically
  run_frames(w, 61);                  // the first frame shows time 0
  EXPECT_NEAR(panel->local_position().x, 1.0f, 1e-4f);
  obj->set_active(false);
  obj->set_active(true);
  w.frame(kFrame);
  EXPECT_NEAR(panel->local_position().x, 0.0f, 1e-5f);  // started over
  EXPECT_NE(player->main_clip(), nullptr);
  EXPECT_FLOAT_EQ(player->main_clip()->length(), 2.0f);
  AnimationLibrary::shared().clear();
}

}  // namespace
}  // namespace eng::test
