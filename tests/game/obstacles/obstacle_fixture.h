// An obstacle on a straight test track: a zone with an obstacle group under
// it (the handler, start and end markers, the animated part with a clip
// player and its loop clip, one blade), the way the obstacle templates lay
// them out.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/clip.h"
#include "engine/anim/clip_player.h"
#include "engine/core/log.h"
#include "game/camera/CameraSetter.h"
#include "game/cutting/CutterTrigger.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "tests/game/runner/runner_fixture.h"
#include "tests/game/track/track_fixture.h"

namespace obstacle_test {

struct Obstacle {
  CameraSetter* zone = nullptr;
  eng::Object* group = nullptr;
  ObstacleStateHandler* handler = nullptr;
  ObstacleScript* script = nullptr;
  eng::ClipPlayer* player = nullptr;
  CutterTrigger* blade = nullptr;
  eng::Object* start = nullptr;
  eng::Object* end = nullptr;
};

inline std::shared_ptr<eng::AnimationClip> LoopClip(const std::string& name, float length) {
  auto c = std::make_shared<eng::AnimationClip>(name);
  c->set_length(length);
  c->set_wrap_mode(eng::WrapMode::Loop);
  return c;
}

struct ObstacleWorld : runner_test::RunnerWorld {
  // Built inactive so tests can set fields before the handler and the
  // obstacle wake up; Activate() wakes them.
  Obstacle AddObstacle(const track_test::Segment& s, float at, float startZ = -0.5f,
                       float endZ = 1.5f, float loop = 2.0f) {
    return MakeObstacle(track_test::AddZone(w, s, "Zone " + std::to_string(at), at), startZ, endZ,
                        loop);
  }
  // An obstacle under a zone of its own, off any track: for what does not
  // need track distances. Awake as soon as its group is activated.
  Obstacle FreeObstacle(float loop = 2.0f) {
    return MakeObstacle(w.create_object("Zone")->add<CameraSetter>(), -0.5f, 1.5f, loop);
  }
  Obstacle MakeObstacle(CameraSetter* zone, float startZ, float endZ, float loop) {
    Obstacle o;
    o.zone = zone;
    o.group = w.create_object("Saw Obstacle", o.zone->object());
    o.group->set_active(false);
    o.start = w.create_object("Start", o.group);
    o.start->set_local_position({0.3f, 0.2f, startZ});
    o.end = w.create_object("End", o.group);
    o.end->set_local_position({-0.4f, 1.0f, endZ});
    eng::Object* saw = w.create_object("Saw", o.group);
    o.player = saw->add<eng::ClipPlayer>();
    o.player->play_automatically = false;
    o.player->add_clip(LoopClip("saw_loop", loop));
    o.player->clip = "saw_loop";
    o.script = saw->add<ObstacleScript>();
    o.blade = w.create_object("Blade", saw)->add<CutterTrigger>();
    o.handler = o.group->add<ObstacleStateHandler>();
    o.handler->Obstacle = o.script;
    o.handler->Cutters.emplace_back(o.blade);
    o.handler->ObstacleStartOffsetZ = o.start;
    o.handler->ObstacleEndOffsetZ = o.end;
    o.handler->NotConfigured = false;
    return o;
  }
};

}  // namespace obstacle_test
