// On an animated child of an obstacle: its clip's "MakeObstacleClosed" and
// "MakeObstacleOpen" events set the obstacle's closed flag.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"

class ObstacleScript;

class AnimationListener : public eng::Component {
  ENG_COMPONENT(AnimationListener)
 public:
  eng::Ref<ObstacleScript> obstacleScript;
  void MakeObstacleClosed();
  void MakeObstacleOpen();
  void fields(eng::FieldVisitor& v) override { v.field("obstacleScript", obstacleScript); }
  bool on_named_event(const eng::NamedEvent& e) override;
};
