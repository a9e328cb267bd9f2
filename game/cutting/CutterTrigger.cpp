/*
 * Reports a runner's contact with a blade that can cut as a trace event, including whether its
 * lean or crawl would spare it; the runner itself is left unchanged.
 */
#include "game/cutting/CutterTrigger.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "game/runner/PersScript.h"

bool CutterTrigger::IsSafeFor(const PersScript& runner) const {
  // The bound is strict and ignores the side: with minSafeBendRatio 0.5, a bend of -0.6 passes and
  // 0.5 does not.
  return isSafeForHorizontal && (std::fabs(runner.bendRatio) > minSafeBendRatio || runner.crowlB);
}

void CutterTrigger::on_trigger_enter(eng::Collider* other) {
  if (!other || !mayCut || !other->object()->compare_tag("Cucumber")) return;
  const PersScript* runner = other->object()->get_in_parents<PersScript>(true);
  if (!runner) return;
  eng::trace("blade", {{"runner", runner->persScriptIndex},
                       {"blade", object()->path()},
                       {"overallDistance", runner->overallDistance},
                       {"bendRatio", runner->bendRatio},
                       {"safe", IsSafeFor(*runner)}});
}
