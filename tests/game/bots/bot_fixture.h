// A small world for the bot driver: a laid-out track, the camera-preset
// manager with obstacle handlers under it (configured, initialised from
// plain start and end offsets), profiles built in code, a bot and, when a
// test needs one, the player's runner. There is no race controller, so the
// driver runs whenever a test calls it.
//
// The runners' own per-frame work stays off: Step() moves the clock, lets
// the bot decide and then moves a held bot on at kSpeed, so a test controls
// every distance and every obstacle's loop time itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/difficulty/BotLevelSettings.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/race/Prefs.h"
#include "game/runner/PersScript.h"
#include "game/track/TrackParentScript.h"

namespace bot_test {

inline constexpr float kFrame = 1.0f / 60.0f;
// Units per second of a held bot.
inline constexpr float kSpeed = 10.0f;
// Every obstacle's safe zone runs from 4 to 1 units before its start; it
// counts as passed 1 unit after its end.
inline constexpr float kZoneStart = -4.0f;
inline constexpr float kZoneEnd = -1.0f;
inline constexpr float kPassedAfter = 1.0f;
inline constexpr float kLoop = 2.0f;

inline ObstacleTiming Window(float start, float end, bool risky = false) {
  ObstacleTiming t;
  t.RiskyTiming = risky;
  t.SafeTimeStart = start;
  t.SafeTimeEnd = end;
  return t;
}

struct BotWorld : ::testing::Test {
  std::unique_ptr<eng::Store> store = eng::Store::open_in_memory();
  eng::ManualClock clock;
  eng::LogCapture log;
  eng::World w;
  TrackParentScript* track = nullptr;
  CameraSetterManager* zones = nullptr;
  int obstacleCount = 0;

  void SetUp() override {
    SetPrefs(store.get());
    eng::set_clock(&clock);
    eng::shared_random().seed(1234);
    // The track is only asked whether its layout is done.
    eng::Object* t = w.create_object("Track");
    t->set_active(false);
    track = t->add<TrackParentScript>();
    track->isUpdated = true;
    TrackParentScript::trackParentScript = track;
    zones = w.create_object("CameraSetterManager")->add<CameraSetterManager>();
  }
  void TearDown() override {
    eng::set_clock(nullptr);
    SetPrefs(nullptr);
  }

  // An obstacle over [start, start + length] with one record (Universal
  // unless given) and these windows of a kLoop-second loop.
  ObstacleStateHandler* AddObstacle(float start, float length, std::vector<ObstacleTiming> windows,
                                    EBotType type = EBotType::Universal) {
    eng::Object* o =
        w.create_object("Obstacle " + std::to_string(obstacleCount++), zones->object());
    o->set_active(false);
    auto* h = o->add<ObstacleStateHandler>();
    h->NotConfigured = false;
    h->DistanceStartOffset = start;
    h->DistanceEndOffset = start + length;
    ObstacleSettings s;
    s.Type = type;
    s.SafeZoneStartOffset = kZoneStart;
    s.SafeZoneEndOffset = kZoneEnd;
    s.ObstacleEndOffset = kPassedAfter;
    s.SafeTimings = std::move(windows);
    h->Settings.push_back(s);
    o->set_active(true);
    h->AnimationDuration = kLoop;
    return h;
  }

  // A profile with no errors, no waits and nothing switched on.
  BotLevelSettings* Profile(EBotDifficultyLevel level) {
    eng::Object* o = w.create_object("Profile");
    o->set_active(false);
    auto* p = o->add<BotLevelSettings>();
    p->Level = level;
    return p;
  }

  PersScript* AddBot(BotLevelSettings* profile, EBotType type = EBotType::Left) {
    auto* p = w.create_object("Bot")->add<PersScript>();
    p->PlayAsBot = true;
    p->botType = type;
    if (profile) {
      p->BotSettings.emplace_back(profile);
      p->BotLevel = profile->Level;
    }
    return p;
  }

  PersScript* AddPlayer(float distance) {
    eng::Object* o = w.create_object("Player");
    o->set_active(false);
    auto* p = o->add<PersScript>();
    p->isPlayer = true;
    o->set_active(true);
    p->overallDistance = distance;
    return p;
  }

  void Step(PersScript* bot) {
    w.frame(kFrame);
    clock.advance(kFrame);
    bot->ProcessBotLogic();
    if (bot->mouseHolded) bot->overallDistance += kSpeed * kFrame;
  }
  // Steps until `done` (at most `seconds`); true when it happened.
  template <class F>
  bool StepUntil(PersScript* bot, F done, float seconds = 60.0f) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) Step(bot);
    return done();
  }
  bool UntilState(PersScript* bot, EBotState state, float seconds = 60.0f) {
    return StepUntil(
        bot, [&] { return bot->BotState == state; }, seconds);
  }
};

}  // namespace bot_test
