/*
 * Moves a clipping plane down a runner's bones as a blade grinds, and writes it into the body,
 * hand and accessory materials. The carrier (positionParent) rides on one of ActiveBones, and its
 * first child supplies the plane's position and facing. SetBones has to fill the chain first,
 * because on_update does nothing while it is empty. A currentBoneIndex of -1 means on_update still
 * has to attach the carrier, and SetWorldPos leaves it alone until then. Grind runs before the
 * plane is written, so the materials get the position of the same frame.
 */
#include "game/cutting/MaskCutterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/runner/PersScript.h"

namespace {
const eng::vec3 kFarAway{0.0f, 1000.0f, 0.0f};
constexpr int kChainLength = 5;
// The grinder bites while the mask is no lower than this below its blade.
constexpr float kGrindReach = 0.1f;
constexpr float kStarsAboveMask = 0.5f;
// The mask plane faces along its local -Z.
const eng::vec3 kPlaneFacing{0.0f, 0.0f, -1.0f};
// Far enough below everything that a material set to it clips nothing.
constexpr float kNoClipDepth = 100.0f;

void SetPlane(eng::Material* m, const eng::vec3& position, const eng::vec3& normal) {
  if (!m) return;
  m->set_vector("_PlaneNormal", eng::vec4(normal, 0.0f));
  m->set_vector("_PlanePosition", eng::vec4(position, 1.0f));
}

// The visible mask: a small square in the plane's local XY, facing -Z.
std::shared_ptr<eng::Mesh> MaskQuad() {
  // One mesh shared by every carrier that needs it, so an edit to it would show on all of them.
  static const std::shared_ptr<eng::Mesh> quad = [] {
    auto m = std::make_shared<eng::Mesh>("Mask Quad");
    const float h = 0.2f;
    m->vertices = {{-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}, {-h, h, 0.0f}};
    m->normals.assign(4, eng::vec3(0.0f, 0.0f, -1.0f));
    m->uv = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // The winding agrees with the normals: the first triangle's edges (0.4, 0.4, 0) and (0.4, 0,
    // 0) have a cross product with z = -0.16, which points along -Z.
    m->submeshes = {{0, 2, 1, 0, 3, 2}};
    m->recalculate_bounds();
    return m;
  }();
  return quad;
}

// Index 0 is the answer for the first bone, for null and for a bone outside the chain, so callers
// cannot tell these apart.
int IndexOf(const std::vector<eng::Ref<eng::Object>>& bones, const eng::Object* bone) {
  if (!bone) return 0;
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].get() == bone) return static_cast<int>(i);
  return 0;
}
}  // namespace

void MaskCutterController::fields(eng::FieldVisitor& v) {
  v.field("Player", Player);
  v.field("maskColor", maskColor);
  v.field("currentRenderer", currentRenderer);
  v.field("left_Hand_SMR", left_Hand_SMR);
  v.field("right_Hand_SMR", right_Hand_SMR);
  v.field("accessories_SMRs", accessories_SMRs);
}

void MaskCutterController::on_create() {
  // The carrier lives outside the runner (it rides on a bone once attached);
  // made here from the runner's template when nobody handed one over.
  if (positionParent) return;
  PersScript* runner = Player;
  eng::Object* tpl = runner ? runner->MaskObjectPrefab.get() : nullptr;
  if (!tpl) return;
  // The carrier has to be taken first, since ResetMask parks it and colours the plane found in it.
  TakeCarrier(eng::instantiate(tpl));
  ResetMask();
}

void MaskCutterController::TakeCarrier(eng::Object* carrier) {
  positionParent = carrier;
  plane = carrier ? carrier->child(0) : nullptr;
  // The quad is a fallback: a filter that has a mesh, or names one, is left as it is.
  if (eng::Object* p = plane)
    if (eng::MeshFilter* filter = p->get<eng::MeshFilter>();
        filter && !filter->mesh && filter->mesh_name.empty())
      filter->mesh = MaskQuad();
}

void MaskCutterController::ResetMask() {
  eng::Object* carrier = positionParent;
  if (!carrier) return;
  // Detached first, so that the parked carrier no longer follows a bone.
  carrier->set_parent(nullptr);
  carrier->set_position_and_rotation(kFarAway, eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // Grind only accepts a blade lower than this, so starting at a height of 1000 lets the first
  // ordinary blade position through.
  CutPlanePosition = kFarAway;
  if (eng::Object* p = plane)
    if (eng::Renderer* r = p->get<eng::Renderer>())
      if (eng::Material* m = r->material(0)) m->set_color("_MidColor", maskColor);
  ApplyPlaneValues();
}

void MaskCutterController::ApplyPlaneValues() {
  // The carrier itself stands in when it has no plane child.
  eng::Object* p = plane ? plane.get() : positionParent.get();
  if (!p) return;
  ApplyPlaneValues(p->position(), eng::normalize_safe(p->transform_direction(kPlaneFacing)));
}

void MaskCutterController::ApplyPlaneValues(const eng::vec3& position, const eng::vec3& normal) {
  // Stored before the calls below, because ApplyTo reads the plane from these members.
  maskPlanePosition = position;
  maskPlaneNormal = normal;
  ApplyTo(currentRenderer);
  ApplyTo(left_Hand_SMR);
  ApplyTo(right_Hand_SMR);
  for (const eng::Ref<eng::Renderer>& r : accessories_SMRs) ApplyTo(r);
}

void MaskCutterController::ApplyTo(eng::Renderer* renderer) {
  if (!renderer) return;
  // Every material slot gets the plane, or a renderer with several would be clipped only in part.
  for (size_t i = 0; i < renderer->material_count(); ++i)
    SetPlane(renderer->material(i), maskPlanePosition, maskPlaneNormal);
}

void MaskCutterController::ResetMaterial(eng::Material* material) {
  // The body shaders keep what lies on the side the normal points to: a plane
  // far below facing up keeps everything.
  SetPlane(material, -eng::world_up * kNoClipDepth, eng::world_up);
}

void MaskCutterController::SetBones(const std::vector<eng::Ref<eng::Object>>& newBones) {
  ActiveBones = newBones;
}

// Starts at the parent and follows first children, so entry 0 is the parent's first child, which
// need not be previousBone. At most five bones are taken, fewer if the chain ends early.
void MaskCutterController::SetBones(eng::Object* previousBone) {
  ActiveBones.clear();
  eng::Object* bone = previousBone ? previousBone->parent() : nullptr;
  for (int i = 0; i < kChainLength && bone; ++i) {
    bone = bone->child(0);
    if (!bone) break;
    ActiveBones.emplace_back(bone);
  }
}

// Finds the bone whose stretch of the chain holds p, or -1 for an empty chain. Each bone that p is
// not above moves the candidate to the one before it. With four bones and p above bone 1 but below
// 2 and 3, the candidate goes 3, 2, 1 and stays at 1. Bone 0 is never tested, so a point below
// them all gives 0.
int MaskCutterController::BoneIndexFor(const eng::vec3& p) const {
  if (ActiveBones.empty()) return -1;
  const int last = static_cast<int>(ActiveBones.size()) - 1;
  int candidate = last;
  for (int i = last; i >= 1; --i) {
    const eng::Object* bone = ActiveBones[static_cast<size_t>(i)];
    if (!bone) continue;
    const eng::vec3 d = p - bone->position();
    const float len = eng::magnitude(d);
    // The bone's own point counts as above its plane.
    const bool above = len == 0.0f || eng::dot(d / len, bone->up()) > 0.0f;
    if (!above) candidate = i - 1;
  }
  return candidate;
}

eng::Object* MaskCutterController::FindCuttedBone(const eng::vec3& cutPos, const eng::vec3&) {
  const int i = BoneIndexFor(cutPos);
  return i < 0 ? nullptr : ActiveBones[static_cast<size_t>(i)].get();
}

eng::Object* MaskCutterController::FindCuttedBone() {
  eng::Object* carrier = positionParent;
  return carrier ? FindCuttedBone(carrier->position(), eng::world_up) : nullptr;
}

void MaskCutterController::ApplyPlane(eng::Object* bone) {
  eng::Object* carrier = positionParent;
  if (!carrier || !bone) return;
  carrier->set_parent(bone);
  // SetBones follows child(0), so a carrier in first place would be mistaken for the next bone.
  carrier->set_as_last_sibling();
}

void MaskCutterController::MoveMask(float speed, PersScript*) {
  eng::Object* carrier = positionParent;
  if (!carrier) return;
  eng::vec3 local = carrier->local_position();
  // speed is a step per call in the parent's local units, with no frame time applied here. The
  // bone is then chosen from the new world position.
  local.y += speed;
  carrier->set_local_position(local);
  const int i = BoneIndexFor(carrier->position());
  if (i < 0) return;
  if (eng::Object* bone = ActiveBones[static_cast<size_t>(i)]) {
    carrier->set_parent(bone);
    currentBoneIndex = i;
  }
}

void MaskCutterController::SetWorldPos(const eng::vec3& pos) {
  eng::Object* carrier = positionParent;
  if (currentBoneIndex == -1 || !carrier) return;
  const int i = BoneIndexFor(pos);
  if (i < 0) return;
  eng::Object* bone = ActiveBones[static_cast<size_t>(i)];
  if (!bone) return;
  // Along the bone's axis to the height of pos.
  const eng::vec3 origin = bone->position();
  const eng::vec3 up = bone->up();
  eng::vec3 point = pos;
  // With the origin at height 1, up.y = 0.8 and pos at height 1.4, the step is 0.4 / 0.8 = 0.5
  // along the axis, which ends at 1.4. A nearly level axis would divide by almost zero, so pos is
  // used unchanged.
  if (std::abs(up.y) > 1e-5f) point = origin + up * ((pos.y - origin.y) / up.y);
  carrier->set_parent(bone);
  carrier->set_position(point);
  // Resets the world rotation, so the mask stays level instead of taking on the bone's tilt.
  carrier->set_rotation(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
  currentBoneIndex = i;
}

bool MaskCutterController::ShouldHideObject(eng::Object* objectBone) const {
  if (deleteAllAccess) return true;
  const int a = IndexOf(ActiveBones, objectBone);
  const int b = IndexOf(ActiveBones, cuttedBone);
  // Crawling reverses the hidden end. With the cut at index 2 of five bones, 2 to 4 are hidden
  // normally and 0 to 2 when crawling; the cut bone is hidden in both cases.
  return crowlB ? a <= b : a >= b;
}

void MaskCutterController::Grind() {
  PersScript* runner = Player;
  eng::Object* blade = VerticalGrindBladeTransform;
  eng::Object* carrier = positionParent;
  if (!runner || !blade || !carrier) return;
  const ObstacleStateHandler* handler = stateHandler;
  // Without a handler the runner counts as outside, which also rules out grinding below.
  isInsideObstacle = handler && runner->overallDistance < handler->EndDistance;
  const eng::vec3 bladePos = blade->position();
  // The mask only ever goes down with the blade.
  if (bladePos.y < CutPlanePosition.y && isInsideObstacle) {
    // Remembers the lowest blade position: a blade going from 1.5 to 1.2 takes the mask along, and
    // its return to 1.4 changes nothing.
    CutPlanePosition = bladePos;
    SetWorldPos(bladePos);
  }
  const ObstacleScript* obstacle = CurrentGrindObstacle;
  // With the blade at height 1, a mask at 0.95 is still being ground and one at 0.85 is not.
  const bool grinding = obstacle && obstacle->isClosing && isInsideObstacle &&
                        carrier->position().y >= bladePos.y - kGrindReach;
  eng::Object* sparks = runner->grinderPS_1;
  eng::Object* slices = runner->slicesPS;
  if (grinding) {
    if (eng::Object* stars = runner->stunnedStars) stars->set_active(false);
    for (eng::Object* fx : {sparks, slices})
      if (fx) fx->set_position(carrier->position());
    // The sparks' active state marks the start, so the haptic is started once and not on each
    // frame. Without a sparks object neither the slices nor the haptic start.
    if (sparks && !sparks->active_self()) {
      sparks->set_active(true);
      if (slices) slices->set_active(true);
      runner->StartGrinderHaptic();
    }
  } else {
    // Runs on each Grind call that is not grinding, so these steps have to bear being repeated.
    runner->StopGrinderHaptic();
    for (eng::Object* fx : {sparks, slices})
      if (fx) fx->set_active(false);
    runner->stopToGrindB = false;
    if (eng::Object* stars = runner->stunnedStars) {
      stars->set_active(true);
      stars->set_position(carrier->position() + eng::world_up * kStarsAboveMask);
      if (eng::Object* bone = carrier->parent()) stars->set_parent(bone);
    }
  }
}

void MaskCutterController::on_update() {
  if (ActiveBones.empty()) return;
  const PersScript* runner = Player;
  const bool justCut = runner && runner->JustCutted;
  // With no fresh cut, no blade and the carrier already attached, the materials keep the plane
  // last written.
  if (!justCut && !VerticalGrindBladeTransform && currentBoneIndex != -1) return;
  if (VerticalGrindBladeTransform) Grind();
  eng::Object* carrier = positionParent;
  if (currentBoneIndex == -1 && carrier) {
    // The mask starts on the last bone of the chain, and the blade then works it back towards the
    // first.
    currentBoneIndex = static_cast<int>(ActiveBones.size()) - 1;
    if (eng::Object* bone = ActiveBones.back()) {
      carrier->set_parent(bone);
      carrier->set_local_rotation(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
  }
  ApplyPlaneValues();
}
