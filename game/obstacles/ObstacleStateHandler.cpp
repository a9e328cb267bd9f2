/*
 * Places an obstacle on the track for the bots and tracks, each frame, whether it is closed, can
 * cut, and where in its loop it stands. Initialize waits for the track, then turns zone distances,
 * markers and offsets into absolute track distances; on_update does nothing until that has
 * finished. Collect gathers the handlers in track order and tells the caller whether their
 * distances are final. GeneratePositionersForBots creates spline markers which Initialize, through
 * SetSplinePositions, can read instead of plain offsets.
 */
#include "game/obstacles/ObstacleStateHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/spline/spline_positioner.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/cutting/CutterTrigger.h"
#include "game/difficulty/BotLevelSettings.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/track/TrackParentScript.h"

// Both ends are shifted by error and cut to the loop, never wrapped round, so t has to be a time
// already within the loop.
bool ObstacleTiming::Contains(float t, float D, float error) const {
  float start = std::clamp(SafeTimeStart + error, 0.0f, D);
  float end = std::clamp(SafeTimeEnd + error, 0.0f, D);
  // A window pushed wholly past one end would shrink to a point, so it becomes the last or first
  // tenth of the loop. With D = 4, a window of 3.5 to 3.9 and error 0.6, both ends clamp to 4 and
  // the result is 3.6 to 4.
  if (start == D && end == D) start = 0.9f * D;
  if (start == 0.0f && end == 0.0f) end = 0.1f * D;
  return start <= t && t <= end;
}

// The first match in list order wins, so a universal entry placed ahead of a specific one hides
// it. The result points into Settings and is null when nothing matches; it must not be kept across
// changes to that list.
ObstacleSettings* ObstacleStateHandler::GetSettings(EBotType botType,
                                                    const BotLevelSettings* settings) {
  if (settings && settings->UseHardObstacleSettings) {
    // Every type other than Left asks for RightHard here. Without a hard entry the search falls
    // through to the normal ones.
    const EBotType hard = botType == EBotType::Left ? EBotType::LeftHard : EBotType::RightHard;
    for (ObstacleSettings& s : Settings)
      if (s.Type == hard || s.Type == EBotType::HardUniversal) return &s;
  }
  for (ObstacleSettings& s : Settings)
    if (s.Type == botType || s.Type == EBotType::Universal) return &s;
  return nullptr;
}

// The sign is part of the operation's signature for the authoring tools; the
// point itself does not depend on it.
eng::vec3 ObstacleStateHandler::GetOffsetWorldPos(const eng::Object& referenceTransform,
                                                  const eng::vec3& pos,
                                                  [[maybe_unused]] float sign) {
  // Keeps only the depth along the reference's own z axis: a point at local (3, 1, 5) becomes
  // local (0, 0, 5), so a marker's sideways or height placement has no effect.
  const float z = referenceTransform.inverse_transform_point(pos).z;
  return referenceTransform.transform_point(eng::vec3(0.0f, 0.0f, z));
}

// The length is taken between world positions and the sign from the local z, so a marker 4 units
// behind an unscaled anchor gives -4.
float ObstacleStateHandler::SignedOffset(const eng::Object& anchor, const eng::Object& marker) {
  const float z = anchor.inverse_transform_point(marker.position()).z;
  const eng::vec3 p = GetOffsetWorldPos(anchor, marker.position(), 1.0f);
  // sign(0) is +1: a marker level with the anchor counts as ahead of it.
  return (z < 0.0f ? -1.0f : 1.0f) * eng::magnitude(anchor.position() - p);
}

// The order is meaningful only when ready comes back true, because StartDistance is computed by
// Initialize; until then a caller should collect again. With no handlers at all, ready is true.
std::vector<ObstacleStateHandler*> ObstacleStateHandler::Collect(const CameraSetterManager& manager,
                                                                 bool& ready) {
  ready = true;
  std::vector<ObstacleStateHandler*> out;
  // A handler can sit under several registered zones' objects only through
  // nesting, which tracks do not do; still, take each one once.
  for (const eng::Ref<CameraSetter>& zone : manager.cameraSetters) {
    if (!zone) continue;
    for (ObstacleStateHandler* h :
         zone->object()->get_all_in_children<ObstacleStateHandler>(true)) {
      // Initialize never marks such a handler as initialized, so counting it would keep ready
      // false forever.
      if (h->NotConfigured) continue;
      if (std::find(out.begin(), out.end(), h) != out.end()) continue;
      if (!h->IsInitialized) ready = false;
      out.push_back(h);
    }
  }
  // Second pass for handlers that sit under the manager but in none of its registered zones.
  for (ObstacleStateHandler* h :
       manager.object()->get_all_in_children<ObstacleStateHandler>(true)) {
    if (h->NotConfigured || std::find(out.begin(), out.end(), h) != out.end()) continue;
    if (!h->IsInitialized) ready = false;
    out.push_back(h);
  }
  // Stable, so handlers with equal start distances keep the order in which they were found.
  std::stable_sort(out.begin(), out.end(),
                   [](const ObstacleStateHandler* a, const ObstacleStateHandler* b) {
                     return a->StartDistance < b->StartDistance;
                   });
  return out;
}

void ObstacleStateHandler::on_create() {
  // Has to happen before the routine starts, since Initialize takes its distances and its anchor
  // from Setters.
  if (Setters.empty())
    if (CameraSetter* zone = object()->get_in_parents<CameraSetter>(true))
      Setters.emplace_back(zone);
  start_routine(Initialize());
}

eng::Routine ObstacleStateHandler::Initialize() {
  IsInitialized = false;
  if (NotConfigured) {
    eng::log_warning(object()->name() + " NOT INITIALIZED");
    co_return;
  }
  // Waits without a time limit. The track is looked up again each frame, so one that appears later
  // is still found; nothing after this loop yields, so the distances are all set in one go.
  for (;;) {
    const TrackParentScript* track = object()->get_in_parents<TrackParentScript>(true);
    if (!track) track = TrackParentScript::trackParentScript.get();
    if (track && track->isUpdated) break;
    co_await eng::next_frame();
  }

  float minTrue = 0.0f;
  float maxTrue = 0.0f;
  bool any = false;
  for (const eng::Ref<CameraSetter>& s : Setters) {
    if (!s) continue;
    // The any flag lets the first zone replace the initial 0, which would otherwise win every
    // minimum.
    minTrue = any ? std::min(minTrue, s->trueDistance) : s->trueDistance;
    maxTrue = any ? std::max(maxTrue, s->trueDistance) : s->trueDistance;
    any = true;
  }
  // The anchor is the first zone in the list, whatever its distance; marker offsets are measured
  // in its frame.
  CameraSetter* anchor = Setters.empty() ? nullptr : Setters[0].get();

  // Markers override the offsets from the data, and the end is then counted from the start: one
  // zone at 100 with markers at z = -5 and 10 gives 95 and 110.
  if (ObstacleStartOffsetZ && ObstacleEndOffsetZ && anchor) {
    const eng::Object& a = *anchor->object();
    const eng::vec3 S = GetOffsetWorldPos(a, ObstacleStartOffsetZ->position(), 1.0f);
    const eng::vec3 E = GetOffsetWorldPos(a, ObstacleEndOffsetZ->position(), 1.0f);
    DistanceStartOffset = SignedOffset(a, *ObstacleStartOffsetZ);
    StartDistance = minTrue + DistanceStartOffset;
    DistanceEndOffset = eng::magnitude(S - E);
    EndDistance = StartDistance + DistanceEndOffset;
  } else {
    // Without both markers the end is counted from the farthest zone instead: zones at 100 and 120
    // with offsets -5 and 10 give 95 and 130.
    StartDistance = minTrue + DistanceStartOffset;
    EndDistance = maxTrue + DistanceEndOffset;
  }

  if (ObstacleScript* o = Obstacle.get()) {
    // The duration is read only here. While it is 0, on_update leaves CurrentAnimationTime
    // unchanged.
    AnimationDuration = o->animationLength;
    CurrentAnimationTime = o->animationTime();
  }

  for (ObstacleSettings& s : Settings) {
    // Manual entries keep the distances they already have.
    if (s.UseManualPositions) continue;
    if (s.SafeZoneStartPosition && s.SafeZoneEndPosition && s.ObstacleEndPosition) {
      SetSplinePositions(s);
    } else {
      // Both safe zone edges count from the obstacle's start, the last value from its end. For an
      // obstacle from 95 to 110, offsets -3, 1 and 2 give 92, 96 and 112.
      s.SafeZoneStartDistance = StartDistance + s.SafeZoneStartOffset;
      s.SafeZoneEndDistance = StartDistance + s.SafeZoneEndOffset;
      s.ObstacleEndDistance = EndDistance + s.ObstacleEndOffset;
    }
  }

  for (OstacleIntermediateArea& area : IntermediateAreas) {
    // Areas that name no obstacle or zone of their own inherit this handler's; one that lacks a
    // marker or a zone keeps its distances as they are.
    if (!area.RelativeObstacle) area.RelativeObstacle = Obstacle;
    if (!area.RelativeSetter && anchor) area.RelativeSetter = anchor;
    CameraSetter* setter = area.RelativeSetter.get();
    if (!setter || !area.AreaStartOffset || !area.AreaEndOffset) continue;
    const eng::Object& a = *setter->object();
    const eng::vec3 A = GetOffsetWorldPos(a, area.AreaStartOffset->position(), 1.0f);
    const eng::vec3 B = GetOffsetWorldPos(a, area.AreaEndOffset->position(), 1.0f);
    area.AreaStartDistance = setter->trueDistance + SignedOffset(a, *area.AreaStartOffset);
    // The length has no sign, so the area's end never comes before its start, even with the
    // markers swapped.
    area.AreaEndDistance = area.AreaStartDistance + eng::magnitude(A - B);
  }

  if (_debugSpheresVisible) CreateDebugSpheres();
  eng::log_warning(object()->name() + " INITIALIZED");
  // Set last, because on_update and Collect take it as the sign that the distances are ready.
  IsInitialized = true;
}

void ObstacleStateHandler::SetSplinePositions(ObstacleSettings& s) {
  const CameraSetter* anchor = Setters.empty() ? nullptr : Setters[0].get();
  if (!anchor) return;
  const eng::SplinePositioner* at = anchor->splinePositioner.get();
  if (!at) at = anchor->object()->get<eng::SplinePositioner>();
  // Converts spline positions to track distances through the anchor, which is known in both. An
  // anchor at distance 100 and spline position 40 gives base 60, so a positioner at 45 lies at
  // 105. This relies on the positioners using the anchor's spline.
  const float base = anchor->trueDistance - (at ? at->position : 0.0f);
  s.SafeZoneStartDistance = base + s.SafeZoneStartPosition->position;
  s.SafeZoneEndDistance = base + s.SafeZoneEndPosition->position;
  s.ObstacleEndDistance = base + s.ObstacleEndPosition->position;
}

void ObstacleStateHandler::on_update() {
  if (!IsInitialized) return;
  IsClosed = false;
  if (ObstacleScript* o = Obstacle.get()) {
    float t = o->animationTime();
    const float D = AnimationDuration;
    if (D > 0.0f) {
      // Times before the first loop are folded in from the end: with D = 4, -1 becomes 3. Exactly
      // -4 becomes 4, which the second fmod turns into 0.
      if (t < 0.0f) t = D + std::fmod(t, D);
      CurrentAnimationTime = std::fmod(t, D);
    }
    // An obstacle still closing already counts as closed.
    IsClosed = o->isClosing || o->closed;
  }
  // An obstacle that lists no cutters can always cut; otherwise one cutter with mayCut is enough,
  // and a list of empty references gives false.
  if (Cutters.empty()) {
    CanCut = true;
  } else {
    CanCut = false;
    for (const eng::Ref<CutterTrigger>& c : Cutters)
      if (c && c->mayCut) {
        CanCut = true;
        break;
      }
  }
}

// Removes the markers of an earlier run before creating new ones, so repeated calls do not pile
// them up. The new ones start at spline position 0 and need placing before Initialize reads them.
void ObstacleStateHandler::GeneratePositionersForBots() {
  for (auto* list : {&SafeZoneStartPositioners, &SafeZoneEndpositioners, &ObstacleEndPositioners}) {
    for (const eng::Ref<eng::SplinePositioner>& p : *list)
      if (p) world().destroy(p->object());
    list->clear();
  }
  // Only the first two entries get markers, and the side follows the index, not the entry's Type:
  // entry 0 at -2.5, entry 1 at 2.5.
  for (size_t i = 0; i < Settings.size() && i < 2; ++i) {
    const float x = i == 0 ? -2.5f : 2.5f;
    const std::string n = std::to_string(i);
    ObstacleSettings& s = Settings[i];
    s.SafeZoneStartPosition = CreatePositioner(x, n + " Safe Zone Start", eng::Color(0, 1, 0, 1));
    s.SafeZoneEndPosition = CreatePositioner(x, n + " Safe Zone End", eng::Color(1, 1, 0, 1));
    s.ObstacleEndPosition = CreatePositioner(x, n + " Obstacke End", eng::Color(1, 0, 0, 1));
    SafeZoneStartPositioners.emplace_back(s.SafeZoneStartPosition);
    SafeZoneEndpositioners.emplace_back(s.SafeZoneEndPosition);
    ObstacleEndPositioners.emplace_back(s.ObstacleEndPosition);
  }
}

// Returns null when there is no first zone. The marker shares the anchor's spline, which
// SetSplinePositions needs to compare their positions.
eng::SplinePositioner* ObstacleStateHandler::CreatePositioner(float offsetX,
                                                              const std::string& name, eng::Color) {
  if (Setters.empty() || !Setters[0]) return nullptr;
  CameraSetter* anchor = Setters[0].get();
  eng::Object* o = world().create_object(name);
  o->set_parent(anchor->object(), false);
  o->set_local_scale(eng::vec3(0.7f));
  auto* p = o->add<eng::SplinePositioner>();
  const eng::SplinePositioner* at = anchor->splinePositioner.get();
  if (!at) at = anchor->object()->get<eng::SplinePositioner>();
  if (at) p->spline = at->spline;
  p->motion_offset = eng::vec2(offsetX, 0.0f);
  p->position = 0.0f;
  return p;
}

void ObstacleStateHandler::CreateDebugSpheres() {
  const CameraSetter* anchor = Setters.empty() ? nullptr : Setters[0].get();
  if (!anchor) return;
  const eng::Object& a = *anchor->object();
  const auto sphere = [&](const std::string& name, float distance, float x) {
    eng::Object* o = world().create_object(name);
    o->set_parent(object(), false);
    // Distances are laid out straight along the anchor's z axis: with the anchor at 100, distance
    // 95 goes to z = -5. On a bend the spheres therefore leave the track.
    o->set_position(a.transform_point(eng::vec3(x, 0.0f, distance - anchor->trueDistance)));
    o->set_local_scale(eng::vec3(0.7f));
  };
  const std::string& n = object()->name();
  sphere("Obstacle " + n + " Start", StartDistance, 0.0f);
  sphere("Obstacle " + n + " End", EndDistance, 0.0f);
  for (const ObstacleSettings& s : Settings) {
    static const char* const names[] = {"Left ", "Middle ", "Right ", "Universal "};
    const int t = static_cast<int>(s.Type);
    // The name table has four entries, so higher type values must be skipped before it is indexed.
    if (t > 3) continue;
    const float x = s.Type == EBotType::Left ? -2.5f : s.Type == EBotType::Right ? 2.5f : 0.0f;
    sphere(names[t] + n + " Start", s.SafeZoneEndDistance, x);
  }
  for (size_t i = 0; i < IntermediateAreas.size(); ++i) {
    const std::string base = "Obstacle " + n + " Area " + std::to_string(i);
    sphere(base + " Start", IntermediateAreas[i].AreaStartDistance, 0.0f);
    sphere(base + " End", IntermediateAreas[i].AreaEndDistance, 0.0f);
  }
}

// The results of Initialize and on_update, such as StartDistance, IsInitialized, CanCut and
// IsClosed, are not listed, as they are worked out afresh.
void ObstacleStateHandler::fields(eng::FieldVisitor& v) {
  v.field("Obstacle", Obstacle);
  v.field("Setters", Setters);
  v.field("Cutters", Cutters);
  v.field("DynamicFollowSpeed", DynamicFollowSpeed);
  v.field("FollowTime", FollowTime);
  v.field("FinishObstacleIfInjured", FinishObstacleIfInjured);
  v.field("RunIfInjured", RunIfInjured);
  v.field("RunIfNextObstacleIsOpened", RunIfNextObstacleIsOpened);
  v.field("StopNearObject", StopNearObject);
  v.field("StopperObjects", StopperObjects);
  v.field("HorizontalStopRange", HorizontalStopRange);
  v.field("VerticalStopRange", VerticalStopRange);
  v.field("FollowPlatforms", FollowPlatforms);
  v.field("MovingPlatforms", MovingPlatforms);
  v.field("Settings", Settings);
  v.field("ObstacleStartOffsetZ", ObstacleStartOffsetZ);
  v.field("ObstacleEndOffsetZ", ObstacleEndOffsetZ);
  v.field("DistanceStartOffset", DistanceStartOffset);
  v.field("DistanceEndOffset", DistanceEndOffset);
  v.field("UseSafeRegenTimers", UseSafeRegenTimers);
  v.field("SafeRegenTimeStart", SafeRegenTimeStart);
  v.field("SafeRegenTImeEnd", SafeRegenTImeEnd);
  v.field("RunIfClosed", RunIfClosed);
  v.field("RunIfCantCut", RunIfCantCut);
  v.field("IntermediateAreas", IntermediateAreas);
  v.field("NotConfigured", NotConfigured);
  v.field("_debugSpheresVisible", _debugSpheresVisible);
  v.field("SafeZoneStartPositioners", SafeZoneStartPositioners);
  v.field("SafeZoneEndpositioners", SafeZoneEndpositioners);
  v.field("ObstacleEndPositioners", ObstacleEndPositioners);
}
