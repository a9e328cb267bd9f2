/*
 * Turns two clip events, matched by name, into writes of one flag on the linked obstacle; without
 * a link the event still counts as handled, while other names return false.
 */
#include "game/obstacles/AnimationListener.h"

#include "engine/core/named_event.h"
#include "game/obstacles/ObstacleScript.h"

void AnimationListener::MakeObstacleClosed() {
  if (ObstacleScript* o = obstacleScript.get()) o->closed = true;
}

void AnimationListener::MakeObstacleOpen() {
  if (ObstacleScript* o = obstacleScript.get()) o->closed = false;
}

bool AnimationListener::on_named_event(const eng::NamedEvent& e) {
  if (e.name == "MakeObstacleClosed") {
    MakeObstacleClosed();
    return true;
  }
  if (e.name == "MakeObstacleOpen") {
    MakeObstacleOpen();
    return true;
  }
  return false;
}
