/*
 * Writes a phase offset into each direct child that has a zone or an obstacle, then restarts the
 * obstacles below so they run with it.
 */
#include "game/obstacles/WaveGenerator.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "game/camera/CameraSetter.h"
#include "game/obstacles/ObstacleScript.h"

void WaveGenerator::on_create() {
  eng::Random& random = eng::shared_random();
  // Reseeds the shared generator, so later draws from it by other code follow this seed too.
  random.seed(static_cast<uint32_t>(eng::clock().tick_count_ms()));
  startOffset = random.range_float(0.0f, 5.0f);

  for (size_t i = 0; i < object()->child_count(); ++i) {
    eng::Object* child = object()->child(i);
    float extra = 0.0f;
    if (complexAnimationOffset && additionalOffsetCount > 0) {
      // Adds a further step per group of children: with groups of 2, child 5 gets floor(2.5) = 2
      // times additionalOffset.
      extra = additionalOffset *
              std::floor(static_cast<float>(i) / static_cast<float>(additionalOffsetCount));
      eng::log_info(object()->name() + " child " + std::to_string(i) + " extra offset " +
                    eng::format_float(extra));
    }
    const auto offset = [&](float own) {
      // A zero animationOffset keeps the child's own offset and ignores the extra; only the random
      // start is added.
      return animationOffset != 0.0f ? animationOffset * static_cast<float>(i) + extra + startOffset
                                     : own + startOffset;
    };
    // A child with both gets the offset on its zone only.
    if (CameraSetter* zone = child->get<CameraSetter>())
      zone->setAnimationOffset = offset(zone->setAnimationOffset);
    else if (ObstacleScript* o = child->get<ObstacleScript>())
      o->animationOffset = offset(o->animationOffset);
  }
  for (ObstacleScript* o : object()->get_all_in_children<ObstacleScript>(true)) o->ForceOnEnable();
}
