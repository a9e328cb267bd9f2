// Marks its object (and so everything under it) to live for the whole
// process: the time manager and the frame-rate limiter sit under it.
#pragma once

#include "engine/core/component.h"

class GameManagerRoot : public eng::Component {
  ENG_COMPONENT(GameManagerRoot)
 protected:
  void on_create() override;
};
