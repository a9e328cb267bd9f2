/*
 * Turns a contact between a blade's collider and a runner into a hit, a pass or a cut.
 * ChecksForCutCucumber stores who was touched in _target and persScript, and the Process methods
 * and CutCucumber work from those two fields. A cut then goes to the Cutter at once, through
 * plannedCuts at the end of the frame, or to the runner, which holds the delay and needs
 * EndFrameCutM called when it is over. The next contact overwrites both fields, so a queued cut
 * carries its own runner and target.
 */
#include "game/cutting/CutterTrigger.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/clip_player.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/spline/spline_positioner.h"
#include "game/cutting/Cutter.h"
#include "game/cutting/CutterTarget.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/runner/PersScript.h"

namespace {
// How far a runner in a safe spot is moved out of the blade's way.
constexpr float kNudge = 0.15f;
// Below this lean a runner stands upright in front of a vertical blade.
constexpr float kUprightBend = 0.2f;

bool Holds(const std::vector<eng::Ref<CutterTrigger>>& list, const CutterTrigger* t) {
  return std::any_of(list.begin(), list.end(),
                     [&](const eng::Ref<CutterTrigger>& r) { return r.get() == t; });
}

// The cast gives null for a null pointer or another component type, so a runner without these
// clips is simply skipped.
void StopAndRewind(eng::Component* c) {
  if (auto* player = dynamic_cast<eng::ClipPlayer*>(c)) {
    player->stop();
    player->rewind();
  }
}
}  // namespace

bool CutterTrigger::IsSafeFor(const PersScript& runner) const {
  // The lean counts to either side and must exceed the limit: with 0.3, a ratio of -0.4 is safe
  // and 0.3 is not. ProcessUndefinedCut repeats this test inline, so change both or the traced
  // "safe" value will no longer match the decision.
  return isSafeForHorizontal && (std::fabs(runner.bendRatio) > minSafeBendRatio || runner.crowlB);
}

// Runtime state such as persScript, _target and plannedCuts is left out and gets filled during
// play.
void CutterTrigger::fields(eng::FieldVisitor& v) {
  v.field("CuttingType", CuttingType);
  v.field("HitType", HitType);
  v.field("splinePositioner", splinePositioner);
  v.field("obstacleScript", obstacleScript);
  v.field("isCutObstacle", isCutObstacle);
  v.field("newPersHitSpeed", newPersHitSpeed);
  v.field("isSafeForVertical", isSafeForVertical);
  v.field("isSafeForHorizontal", isSafeForHorizontal);
  v.field("minSafeBendRatio", minSafeBendRatio);
  v.field("setNewBendOnCut", setNewBendOnCut);
  v.field("bendRatioOnCut", bendRatioOnCut);
  v.field("cutDelay", cutDelay);
  v.field("closed", closed);
  v.field("mayCut", mayCut);
  v.field("cutterTriggerSets", cutterTriggerSets);
}

void CutterTrigger::on_create() { boxCollider = object()->get<eng::BoxCollider>(); }

void CutterTrigger::on_start() {
  _cutter = object()->get<Cutter>();
  // A listener that is already set is kept. The lambda holds a Ref instead of `this`, so a call
  // after the trigger is gone does nothing.
  if (Cutter* cutter = _cutter; cutter && !cutter->OnCutted) {
    eng::Ref<CutterTrigger> self(this);
    cutter->OnCutted = [self](const std::vector<eng::Object*>& objects, const CutterPlane& plane) {
      if (CutterTrigger* t = self) t->OnCuttedHandler(objects, plane);
    };
  }
  if (!splinePositioner) splinePositioner = object()->get_in_parents<eng::SplinePositioner>(true);
  if (eng::SplinePositioner* positioner = splinePositioner) {
    positioner->rebuild();
    thisDistance = positioner->position;
  }
  if (!obstacleScript) obstacleScript = object()->get_in_parents<ObstacleScript>(true);
}

void CutterTrigger::on_trigger_enter(eng::Collider* other) {
  // mayCut is tested at the moment of entry, so a body already inside when it turns true is not
  // picked up by this handler.
  if (!other || !mayCut || !other->object()->compare_tag("Cucumber")) return;
  if (const PersScript* runner = other->object()->get_in_parents<PersScript>(true))
    eng::trace("blade", {{"runner", runner->persScriptIndex},
                         {"blade", object()->path()},
                         {"overallDistance", runner->overallDistance},
                         {"bendRatio", runner->bendRatio},
                         {"safe", IsSafeFor(*runner)}});
  ChecksForCutCucumber(other, nullptr);
}

void CutterTrigger::ChecksForCutCucumber(eng::Collider* other, eng::Object* otherParent) {
  eng::Object* from = other ? other->object() : otherParent;
  if (!from) return;
  _target = from->get_in_parents<CutterTarget>(true);
  persScript = _target ? _target->persScript.get() : nullptr;
  // A runner without a cut target can still be hit.
  if (!persScript) persScript = from->get_in_parents<PersScript>(true);
  PersScript* runner = persScript;

  // Only a healthy runner is hit. An injured one falls through to the cut path even when
  // isCutObstacle is false, and canBeCuttedBy decides there.
  if (!isCutObstacle && runner && !runner->injuredB) {
    if (HitType == EObstacleHitType::Frontal)
      runner->FrontalHit(boxCollider);
    else
      runner->Hit(newPersHitSpeed, boxCollider);
    if (runner->isPlayer) runner->HitHaptic();
    return;
  }
  if (!runner || Holds(runner->alreadyCuttedBy, this)) return;
  // An empty canBeCuttedBy list shuts every trigger out from an injured runner.
  if (runner->injuredB && !Holds(runner->canBeCuttedBy, this)) return;
  if (runner->isPlayer) runner->SliceHaptic();
  // HorizontalBendSafe and Vertical also take the second path, where the isSafeFor flags and not
  // the type choose the rule.
  if (CuttingType == EObstacleCuttingType::Horizontal)
    ProcessHorizontalCut();
  else
    ProcessUndefinedCut();
}

void CutterTrigger::ProcessHorizontalCut() {
  // Crawling is the one pose that escapes here; a lean of any size is still cut.
  if (PersScript* runner = persScript; runner && !runner->crowlB) CutCucumber();
}

void CutterTrigger::ProcessUndefinedCut() {
  PersScript* runner = persScript;
  if (!runner) return;
  if (isSafeForVertical) {
    // The runner's own window is the default. The obstacle's offsets replace it only when both are
    // non-zero: an obstacle at 100 with offsets -1 and 2 gives a window from 99 to 102.
    float windowStart = runner->cutObstacleDistance;
    float windowEnd = runner->noncutObstacleDistance;
    if (const ObstacleScript* o = obstacleScript;
        o && o->cutDistance != 0.0f && o->nonCutDistance != 0.0f) {
      windowStart = o->overallObstacleDistance + o->cutDistance;
      windowEnd = o->overallObstacleDistance + o->nonCutDistance;
    }
    // A dizzy runner passes whatever the lean, and a swimming one never counts as upright. A lean
    // of 0.1 passes here, while exactly 0.2 goes on to the window test.
    if ((!runner->swimB && std::fabs(runner->bendRatio) < kUprightBend) || runner->dizzyB) {
      runner->GetCutDistances();
      runner->ChangeDistanceImmediately(
          runner->thisDistance >= runner->trueObstacleDistance ? -kNudge : kNudge, false);
      return;
    }
    // Both ends of the window belong to the cut: with 99 to 102, a runner at 98.9 or 102.1 passes,
    // and one at 99 or 102 is cut.
    const float d = runner->overallDistance;
    if (d < windowStart) {
      eng::log_info(runner->object()->name() + " has PreCut");
      runner->GetCutDistances();
      if (!closed) runner->ChangeDistanceImmediately(kNudge, false);
      return;
    }
    if (d > windowEnd) {
      eng::log_info(runner->object()->name() + " has PostCut");
      return;
    }
    CutCucumber();
    return;
  }
  // Reached only when isSafeForVertical is false, since the block above returns on every path.
  if (isSafeForHorizontal && (runner->crowlB || std::fabs(runner->bendRatio) > minSafeBendRatio))
    return;
  CutCucumber();
}

void CutterTrigger::CutCucumber() {
  PersScript* runner = persScript;
  if (!runner) return;
  // Recorded before the size test below, so a size of 1 means this is the first blade and 2 means
  // another one came before.
  runner->alreadyCuttedBy.emplace_back(this);
  StopAndRewind(runner->upperBodyRegenerationAnim);
  StopAndRewind(runner->lowerBodyRegenerationAnim);
  if (!runner->spineBones.empty())
    if (eng::Object* hips = runner->spineBones[0])
      hips->set_local_scale(eng::vec3(runner->persSize));
  if (runner->spineBones.size() > 1)
    if (eng::Object* spine = runner->spineBones[1]) spine->set_local_scale(eng::vec3(1.0f));
  // Replaces the list instead of adding to it, so the latest trigger to cut decides which ones may
  // follow.
  runner->canBeCuttedBy = cutterTriggerSets;

  // The first blade never waits. A second one with cutDelay 0.2 is handed to the runner, and with
  // cutDelay 0 it carries on below.
  const bool anotherIsCutting = runner->alreadyCuttedBy.size() > 1 && cutDelay > 0.0f;
  if (anotherIsCutting) {
    runner->PlanCut(this, cutDelay);
    return;
  }
  if (setNewBendOnCut) {
    runner->SetBendRatio(bendRatioOnCut, true);
    plannedCuts.push_back(PlannedCut{runner, runner->cutterTarget});
    start_routine(EndFrameCut());
    return;
  }
  eng::log_warning(std::string("CUT ERROR ") + (runner->crowlB ? "True" : "False"));
  RequestCut(_target, runner);
}

// Sets persScript and _target again because other contacts may have changed them during the delay.
void CutterTrigger::EndFrameCutM(PersScript* newPersScript) {
  if (!newPersScript) return;
  persScript = newPersScript;
  _target = newPersScript->cutterTarget;
  plannedCuts.push_back(PlannedCut{newPersScript, newPersScript->cutterTarget});
  newPersScript->start_routine(EndFrameCut());
}

eng::Routine CutterTrigger::EndFrameCut() {
  // The routine may belong to the runner; the trigger may be gone by the end of the frame.
  eng::Ref<CutterTrigger> self(this);
  co_await eng::end_of_frame();
  if (!self) co_return;
  // The first routine to resume drains the whole queue, so with two cuts planned in one frame the
  // second routine finds it empty. Each entry is copied and popped before its cut is requested.
  while (!plannedCuts.empty()) {
    PlannedCut cut = plannedCuts.front();
    plannedCuts.pop_front();
    RequestCut(cut.Target, cut.Player);
  }
}

void CutterTrigger::RequestCut(CutterTarget* target, PersScript* runner) {
  Cutter* cutter = _cutter;
  // Looked up again in case a cut is asked for before on_start has filled the reference.
  if (!cutter) cutter = _cutter = object()->get<Cutter>();
  if (!cutter || !target) return;
  eng::Ref<CutterTrigger> self(this);
  cutter->Cut(
      target, this, object()->position(), -object()->up(), runner,
      [self](bool success, const std::vector<eng::Object*>& objects, const CutterPlane& plane,
             const std::any& userdata) {
        if (CutterTrigger* t = self) t->CuttedHandler(success, objects, plane, userdata);
      },
      std::any(object()->name()));
}

void CutterTrigger::CuttedHandler(bool, const std::vector<eng::Object*>&, const CutterPlane&,
                                  const std::any&) {}

void CutterTrigger::OnCuttedHandler(const std::vector<eng::Object*>&, const CutterPlane&) {}
