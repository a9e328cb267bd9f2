/*
 * Turns a blade hit into mesh halves, a replacement runner and, if wanted, a flying piece. Cut
 * brings the plane into mesh space, snapshots the mesh and gives the job to the worker, whose
 * subscribers put it in lists guarded by locks. The update drains those lists on the main thread
 * and builds the objects. The kept half is not an edit of the runner: a clone takes over its race
 * state, gets a fresh skeleton and replaces it in the objects that referred to it. Injuries follow
 * at the end of the frame.
 */
#include "game/cutting/Cutter.h"

#include "engine/core/memory.h"

#include <algorithm>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/cutting/CutWorker.h"
#include "game/cutting/CutterTarget.h"
#include "game/cutting/CutterTrigger.h"
#include "game/cutting/MaskCutterController.h"
#include "game/race/GameManager.h"
#include "game/race/PlayersParentScript.h"
#include "game/runner/NearMissScript.h"
#include "game/runner/PersScript.h"
#include "game/track/LightPositionSetter.h"
#include "game/track/TrackGFXCreator.h"

namespace {

constexpr int kThrownLayer = 10;
// One layer per runner slot for the kept half's body.
constexpr int kFillLayers[] = {12, 13, 14};
constexpr float kThrownSpin = 40.0f;
constexpr float kSpinePlaneLift = 0.1f;
constexpr float kAutoDestroyDelay = 1.0f;
const char* const kRootBoneName = "metarig.067";
const char* const kSpinePlaneBone = "spine.004";

// Removes repeated suffixes too: "Armature(Clone)(Clone)" becomes "Armature". A runner cut several
// times thus keeps plain names, which matters because SearchBone compares names exactly.
std::string WithoutCloneSuffix(std::string name) {
  static const std::string suffix = "(Clone)";
  for (size_t at = name.find(suffix); at != std::string::npos; at = name.find(suffix))
    name.erase(at, suffix.size());
  return name;
}

template <class T>
void Replace(std::vector<eng::Ref<T>>& list, T* from, T* to) {
  // Entries are swapped in place, so the length and order of the list stay as they were, and a
  // runner listed twice is replaced twice.
  for (eng::Ref<T>& r : list)
    if (r.get() == from) r = to;
}

template <class T>
void Replace(eng::Ref<T>& r, T* from, T* to) {
  if (r.get() == from) r = to;
}

// The clone starts with only the runner's authored fields; the rest of its
// race so far (place on the track, speed, lean, obstacle state, injuries and
// the cut bookkeeping, links the roster handed over) comes along here.
void CarryRunnerState(const PersScript& from, PersScript& to) {
  // Set, not copied: the receiver is a clone whatever the source was. Below, a run-time field that
  // is neither listed in the runner's fields nor assigned here keeps the value the new component
  // started with, so new race state needs a line in this function.
  to.isClone = true;
  to.persScriptIndex = from.persScriptIndex;
  to.levelInt = from.levelInt;
  to.gameManager = from.gameManager;
  to.playersParentScript = from.playersParentScript;
  to.trackParentScript = from.trackParentScript;
  to.cameraSetterManager = from.cameraSetterManager;
  to.cameraScript = from.cameraScript;
  to.checkPointGenerator = from.checkPointGenerator;
  to.settingManager = from.settingManager;
  to.stairsScript = from.stairsScript;
  to.MaskObjectPrefab = from.MaskObjectPrefab;
  to.colliderMesh = from.colliderMesh;

  to.mouseHolded = from.mouseHolded;
  to.speedRatio = from.speedRatio;
  to.accelerationSpeed = from.accelerationSpeed;
  to.decelerationSpeed = from.decelerationSpeed;
  to.maxSpeed = from.maxSpeed;
  to.targetSpeed = from.targetSpeed;
  to.targetSpeedMultiplier = from.targetSpeedMultiplier;
  to.thisMinSpeed = from.thisMinSpeed;
  to.thisSpeed = from.thisSpeed;
  to.animationRunSpeed = from.animationRunSpeed;
  to.crowlAnimationK = from.crowlAnimationK;

  to.bendRatio = from.bendRatio;
  to.lastBandRatio = from.lastBandRatio;
  to.stopBendRatio = from.stopBendRatio;
  to.bendMultiplier = from.bendMultiplier;
  to.thisBendMultiplier = from.thisBendMultiplier;
  to.newBendMultiplier = from.newBendMultiplier;
  to.superBendRatio = from.superBendRatio;
  to.bendChangerDistance = from.bendChangerDistance;
  to.bendSettingsChanged = from.bendSettingsChanged;
  to.closeBendMultiplier = from.closeBendMultiplier;

  to.overallDistance = from.overallDistance;
  to.thisDistance = from.thisDistance;
  to.trackLength = from.trackLength;
  to.thisTrackIndex = from.thisTrackIndex;
  to.thisTrackPart = from.thisTrackPart;
  to.useOffset = from.useOffset;
  to.startOffsetDistance = from.startOffsetDistance;
  to.endOffsetDistance = from.endOffsetDistance;
  to.startPosOffset = from.startPosOffset;
  to.endPosOffset = from.endPosOffset;
  to.thisOffsetIndex = from.thisOffsetIndex;
  to.previousRot = from.previousRot;
  to.previousPos = from.previousPos;
  to.actionIndex = from.actionIndex;
  to.actionHolder = from.actionHolder;
  to.moveCamera = from.moveCamera;
  to.lastPersPos = from.lastPersPos;
  to.thisCameraPosLerp = from.thisCameraPosLerp;
  to.lockPersRotation = from.lockPersRotation;

  to.thisObstacleIndex = from.thisObstacleIndex;
  to.thisObstacleScript = from.thisObstacleScript;
  to.trueObstacleDistance = from.trueObstacleDistance;
  to.endObstacleDistance = from.endObstacleDistance;
  to.cutObstacleDistance = from.cutObstacleDistance;
  to.noncutObstacleDistance = from.noncutObstacleDistance;
  to.startScreamObstacleDistance = from.startScreamObstacleDistance;
  to.endScreamObstacleDistance = from.endScreamObstacleDistance;
  to.closeObstacleDistance = from.closeObstacleDistance;
  to.obstacleIsClosed = from.obstacleIsClosed;

  to.ActiveBotSettings = from.ActiveBotSettings;
  to.BotState = from.BotState;
  to.Obstacles = from.Obstacles;
  to.TryCount = from.TryCount;
  to.currentObstacleIndex = from.currentObstacleIndex;
  to.activeObstacle = from.activeObstacle;
  to.nextObstacle = from.nextObstacle;
  to.HumanControlledPers = from.HumanControlledPers;
  to.LevelObstacleSettings = from.LevelObstacleSettings;

  // The injury flags, counts and cut bookkeeping are among the runner's
  // listed fields, so the copy already has them; the rest of the injury
  // state is carried here.
  to.swimB = from.swimB;
  to.ropedB = from.ropedB;
  to.thisRegenerationTime = from.thisRegenerationTime;
  to.thisRegenerationTimer = from.thisRegenerationTimer;
  to.reviveTime = from.reviveTime;
  to.canRegenerate = from.canRegenerate;
  to.plannedCutterTriggers = from.plannedCutterTriggers;
  to.plannedCutsDelays = from.plannedCutsDelays;

  to.mainMaterial = from.mainMaterial;
  to.cuttedMaterial = from.cuttedMaterial;
  to.completeMesh = from.completeMesh;
  to.finishDistance = from.finishDistance;
  to.finishedB = from.finishedB;
  to.stairsFinish = from.stairsFinish;
}

// Everything that held the cut runner follows the clone from now on.
void FollowTheClone(PersScript* from, PersScript* to, eng::Renderer* oldBody,
                    eng::Renderer* newBody) {
  if (PersScript::playerPersScript.get() == from) PersScript::playerPersScript = to;
  eng::World& w = to->world();
  for (PlayersParentScript* roster : w.find_objects_of_type<PlayersParentScript>(true)) {
    Replace(roster->persScripts, from, to);
    Replace(roster->persScriptsSorted, from, to);
  }
  for (GameManager* race : w.find_objects_of_type<GameManager>(true)) {
    Replace(race->persScripts, from, to);
    Replace(race->finishedPersScripts, from, to);
  }
  // The static race manager is handled on its own as well as through the search above. If it was
  // found there too, this pass meets no reference to the old runner and changes nothing.
  if (GameManager* race = GameManager::gameManager.get()) {
    Replace(race->persScripts, from, to);
    Replace(race->finishedPersScripts, from, to);
  }
  for (NearMissScript* box : w.find_objects_of_type<NearMissScript>(true))
    Replace(box->persScript, from, to);
  for (CameraSetterManager* zones : w.find_objects_of_type<CameraSetterManager>(true))
    Replace(zones->persScript, from, to);
  for (CameraSetter* zone : w.find_objects_of_type<CameraSetter>(true))
    Replace(zone->persScriptInAction, from, to);
  for (TrackGFXCreator* gfx : w.find_objects_of_type<TrackGFXCreator>(true))
    Replace(gfx->persScript, from, to);
  for (CutterTrigger* trigger : w.find_objects_of_type<CutterTrigger>(true))
    Replace(trigger->persScript, from, to);
  for (PersScript* other : w.find_objects_of_type<PersScript>(true))
    Replace(other->HumanControlledPers, from, to);
  for (LightPositionSetter* light : w.find_objects_of_type<LightPositionSetter>(true))
    Replace(light->Skin, oldBody, newBody);
}

// A null material stays null, so slot positions are kept. Copying matters because ResetMaterial
// and the cap colour write into the material, and the source is shared with other renderers.
std::shared_ptr<eng::Material> CopyFor(const std::shared_ptr<eng::Material>& m) {
  return m ? m->clone(m->name) : nullptr;
}

// The slot list of a half: the given materials (each reset to clip nothing)
// and one more slot for the cap, in the cut colour of the last one.
std::vector<std::shared_ptr<eng::Material>> HalfMaterials(
    const std::vector<std::shared_ptr<eng::Material>>& mats) {
  std::vector<std::shared_ptr<eng::Material>> out;
  for (const auto& m : mats) {
    out.push_back(CopyFor(m));
    MaskCutterController::ResetMaterial(out.back().get());
  }
  // This slot is added even when there is nothing to copy: two materials give three slots, and an
  // empty list gives one null slot.
  std::shared_ptr<eng::Material> cap = mats.empty() ? nullptr : CopyFor(mats.back());
  if (cap) {
    MaskCutterController::ResetMaterial(cap.get());
    if (cap->has_color("_CutColor")) cap->set_color("_MidColor", cap->get_color("_CutColor"));
  }
  out.push_back(cap);
  return out;
}

// Builds the engine mesh for one half. The bind poses come from the snapshot, where they were
// worked out for the pose of the cut; a target drawn through a MeshFilter has none. Bounds are
// recalculated from the half's own vertices.
std::shared_ptr<eng::Mesh> SplitMesh(const CutterMesh& half, const CutterObject* snapshot) {
  std::shared_ptr<eng::Mesh> mesh = half.ToMesh("Split Mesh");
  if (snapshot) mesh->bind_poses = snapshot->_bindposes;
  if (half.HasBoneWeight())
    mesh->bone_weights.assign(half.BoneWeights.begin(), half.BoneWeights.end());
  mesh->recalculate_bounds();
  return mesh;
}

// The mean of the distinct vertices of the last sub-mesh (the cap).
eng::vec3 CapCenter(const eng::Mesh& mesh) {
  if (mesh.submeshes.empty()) return eng::vec3(0.0f);
  // Points are told apart by position, so corners shared by several triangles do not pull the mean
  // towards them. Take four different corners with x values 0, 4, 2 and 0, indexed 0 1 2 0 2 3:
  // the distinct mean is 1.5, while a mean over the six indices would be 1.33. The search is
  // linear, so the cost grows with the square of the cap's vertex count.
  std::vector<eng::vec3> distinct;
  for (uint32_t index : mesh.submeshes.back()) {
    if (index >= mesh.vertices.size()) continue;
    const eng::vec3& v = mesh.vertices[index];
    if (std::find(distinct.begin(), distinct.end(), v) == distinct.end()) distinct.push_back(v);
  }
  eng::vec3 sum(0.0f);
  for (const eng::vec3& v : distinct) sum += v;
  return distinct.empty() ? sum : sum / static_cast<float>(distinct.size());
}

// Takes the trigger off the list of those that have already cut this runner. Empty references are
// dropped in the same pass.
void RemoveTrigger(PersScript* runner, CutterTrigger* trigger) {
  if (!runner || !trigger) return;
  auto& list = runner->alreadyCuttedBy;
  list.erase(
      std::remove_if(list.begin(), list.end(),
                     [&](const eng::Ref<CutterTrigger>& r) { return r.get() == trigger || !r; }),
      list.end());
}

}  // namespace

constexpr size_t kWarmHeapBytes = 16u * 1024u * 1024u;

// ---- Snapshot ----------------------------------------------------------------

CutterObject::CutterObject(CutterTarget* target, bool) : _target(target) {
  eng::Object* meshObject = target ? target->MeshTransform() : nullptr;
  if (!meshObject) return;
  _name = meshObject->name();
  GetMeshInfo(meshObject, _mesh, _bindposes);
  if (_mesh) CutterMesh = ::CutterMesh(_mesh);
}

void CutterObject::GetMeshInfo(eng::Object* meshObject, std::shared_ptr<eng::Mesh>& mesh,
                               std::vector<eng::mat4>& bindposes) {
  mesh = nullptr;
  bindposes.clear();
  // A filter takes precedence over a skin on the same object. Its mesh is copied as it is and the
  // bind poses stay empty.
  if (eng::MeshFilter* filter = meshObject->get<eng::MeshFilter>()) {
    filter->resolve_mesh();
    if (filter->mesh) mesh = std::make_shared<eng::Mesh>(*filter->mesh);
    return;
  }
  eng::SkinnedMeshRenderer* skin = meshObject->get<eng::SkinnedMeshRenderer>();
  if (!skin) return;
  skin->resolve_mesh();
  mesh = std::make_shared<eng::Mesh>("Baked " + meshObject->name());
  // Baking puts the current pose into the vertices, so the plane cuts the runner as it stands. The
  // weights are taken over from the shared mesh by index, which relies on the baked vertices
  // keeping that mesh's order.
  skin->bake_mesh(*mesh);
  if (skin->shared_mesh) mesh->bone_weights = skin->shared_mesh->bone_weights;
  const eng::mat4 objectToWorld = meshObject->local_to_world();
  // Takes the object's own scale out of the baked vertices, because objectToWorld applies it
  // again. With a local scale of 2, a baked x of 1 becomes 0.5 here and is brought back to 1 by
  // the object's scale.
  const eng::mat4 unscale = glm::inverse(glm::scale(eng::mat4(1.0f), meshObject->local_scale()));
  for (const eng::Ref<eng::Object>& bone : skin->bones) {
    // Makes the baked pose the rest pose: a bone's current transform cancels its world_to_local,
    // which leaves the vertex where it was baked. A missing bone still adds an entry, since bone
    // weights refer to bones by index and a gap would shift the later ones.
    const eng::mat4 boneToLocal = bone ? bone->world_to_local() : eng::mat4(1.0f);
    bindposes.push_back(boneToLocal * objectToWorld * unscale);
  }
}

// ---- Cutter ------------------------------------------------------------------

Cutter::Cutter() = default;
Cutter::~Cutter() = default;

void Cutter::fields(eng::FieldVisitor& v) {
  v.field("playersParentScript", playersParentScript);
  v.field("partIndexToSafe", partIndexToSafe);
  v.field("partIndexToCut", partIndexToCut);
  v.field("ignoreSliceSound", ignoreSliceSound);
  v.field("needCuttedPart", needCuttedPart);
  v.field("CuttedImpulseDirection", CuttedImpulseDirection);
  v.field("impulseVel", impulseVel);
  v.field("preCuttedPrefab", preCuttedPrefab);
  v.field("pushPers", pushPers);
  v.field("pushDistance", pushDistance);
  v.field("makeDizzy", makeDizzy);
  v.field("makeDizzyAfterGrind", makeDizzyAfterGrind);
  v.field("deleteAllAccess", deleteAllAccess);
  v.field("makeCrowl", makeCrowl);
  v.field("makeCrowlJump", makeCrowlJump);
  v.field("crowlDelay", crowlDelay);
  v.field("makeHalf", makeHalf);
  v.field("makeHangedInjury", makeHangedInjury);
  v.field("multipleCutter", multipleCutter);
  v.field("scriptedBladePSDirection", scriptedBladePSDirection);
  v.field("collider", collider);
  v.field("forceProjectorParent", forceProjectorParent);
  // The data name differs from the member's name here, so authored data has to say
  // AutoDestroyTarget.
  v.field("AutoDestroyTarget", _autoDestroyTarget);
}

void Cutter::on_start() {
  Initialize();
  // An authored collider wins, then one on the blade's own object, then one among its children.
  // CutNewPart later passes it on for the splats and may use its object's parent as their
  // projector parent.
  if (!collider) {
    collider = object()->get<eng::Collider>();
    if (!collider) collider = object()->get_in_children<eng::Collider>(true);
  }
  // Without this the first update would measure movement from the member's initial value and not
  // from where the blade stands.
  prevPos = object()->position();
}

void Cutter::WarmHeap() {
  // A cut of a runner snapshots, slices and builds a few megabytes of mesh in
  // one frame; their pages are made ready while the level loads.
  eng::warm_heap(kWarmHeapBytes);
}

// Sets up the worker and the hand-back lists once. Cut and the two handlers call it as well as
// on_start, so a blade that is asked to cut before it has started still has both.
void Cutter::Initialize() {
  if (_isInitialized) return;
  _isInitialized = true;
  WarmHeap();
  _worker = std::make_shared<CutWorker>();
  _handBack = std::make_shared<HandBack>();
  // The subscribers hold the lists through a shared pointer and do not capture the Cutter. A pool
  // thread that finishes after the blade has been destroyed therefore still has somewhere valid to
  // write.
  std::shared_ptr<HandBack> handBack = _handBack;
  _worker->OnCutted.push_back([handBack](const std::shared_ptr<CutterInfo>& info) {
    std::lock_guard<std::mutex> lock(handBack->cutLock);
    handBack->_cuttedInfoList.push_back(info);
  });
  _worker->OnFailed.push_back([handBack](const std::shared_ptr<CutterInfo>& info) {
    std::lock_guard<std::mutex> lock(handBack->failedLock);
    handBack->_failedCutInfoList.push_back(info);
  });
}

// Hands in a finished job by the same list and lock as the worker's own subscriber. Initialize
// comes first because it creates _handBack.
void Cutter::OnCuttedHandler(const std::shared_ptr<CutterInfo>& info) {
  Initialize();
  std::lock_guard<std::mutex> lock(_handBack->cutLock);
  _handBack->_cuttedInfoList.push_back(info);
}

void Cutter::OnFailedHanlder(const std::shared_ptr<CutterInfo>& info) {
  Initialize();
  std::lock_guard<std::mutex> lock(_handBack->failedLock);
  _handBack->_failedCutInfoList.push_back(info);
}

// Prepares a job and passes it to the worker. In synchronous mode the split is finished on return,
// but in both modes the scene objects wait for Drain. The callback also comes from there, with
// true or false, and is not called if the target is null here or if CreateCuttedObjects gives up
// early.
void Cutter::Cut(CutterTarget* target, CutterTrigger* cutterTrigger, const eng::vec3& position,
                 const eng::vec3& normal, PersScript* persScript, CutterCallback callback,
                 std::any userdata) {
  Initialize();
  if (!target) return;
  // Called before the snapshot is taken, so whatever it changes on the skeleton is part of the
  // baked mesh.
  if (persScript) persScript->FootsSizeToOne();
  eng::Object* meshObject = target->MeshTransform();
  eng::mat4 m = meshObject->world_to_local();
  // world_to_local divides by the object's scale, which baked vertices still contain, so it is
  // multiplied back in. At a world scale of 2, a point 1 unit away would be at 0.5, and this
  // returns it to 1.
  if (target->NeedsConvertLocal()) m = glm::scale(eng::mat4(1.0f), meshObject->world_scale()) * m;
  const eng::vec3 localPoint = eng::vec3(m * eng::vec4(position, 1.0f));
  // A plane normal needs the inverse transpose, or an uneven scale would tilt it off the plane. If
  // m doubles x, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised. The translation
  // is cleared because a direction has no position.
  eng::mat4 normalMatrix = m;
  normalMatrix[3] = eng::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  normalMatrix = glm::transpose(glm::inverse(normalMatrix));
  const eng::vec3 localNormal =
      eng::normalize_safe(eng::vec3(normalMatrix * eng::vec4(normal, 0.0f)));

  auto info = std::make_shared<CutterInfo>();
  info->CutterTarget = target;
  // The plane keeps both spaces: the slice needs the one that matches the snapshot, and CutNewPart
  // reads the world normal to orient the mask.
  info->CutterPlane = ::CutterPlane(localPoint, localNormal, position, normal);
  info->CutterObject = std::make_shared<::CutterObject>(target, false);
  info->CutterCallback = std::move(callback);
  info->cutterTrigger = cutterTrigger;
  info->UserData = std::move(userdata);
  info->persScript = persScript;
  _worker->Cut(info);
  // Sliced right here on the main thread: a split that found nothing to cut
  // lets this trigger try again at once.
  if (!CutWorker::UseThreads && !info->CutterMeshes) RemoveTrigger(persScript, cutterTrigger);
}

void Cutter::on_update() {
  const eng::vec3 position = object()->position();
  // This is the displacement since the last update, not a speed: it is not divided by the frame
  // time.
  movementDirection = position - prevPos;
  prevPos = position;
  Drain();
}

// The main-thread end of the hand-back. Jobs move to a private queue under the lock and are built
// after it is released. Pool threads are thus not held up while clones are made, and a callback
// may start another cut, whose subscriber takes the same lock, without blocking on itself.
void Cutter::Drain() {
  if (!_isInitialized) return;
  {
    std::lock_guard<std::mutex> lock(_handBack->cutLock);
    for (auto& info : _handBack->_cuttedInfoList) _cuttedInfoQueue.push_back(std::move(info));
    _handBack->_cuttedInfoList.clear();
  }
  while (!_cuttedInfoQueue.empty()) {
    std::shared_ptr<CutterInfo> info = std::move(_cuttedInfoQueue.front());
    _cuttedInfoQueue.pop_front();
    CreateCuttedObjects(info, info->persScript);
  }
  {
    std::lock_guard<std::mutex> lock(_handBack->failedLock);
    for (auto& info : _handBack->_failedCutInfoList) _failedCutInfoQueue.push_back(std::move(info));
    _handBack->_failedCutInfoList.clear();
  }
  while (!_failedCutInfoQueue.empty()) {
    std::shared_ptr<CutterInfo> info = std::move(_failedCutInfoQueue.front());
    _failedCutInfoQueue.pop_front();
    // A synchronous failure has already released its trigger in Cut. A pool failure is released
    // here because the runner's list is to be changed on the main thread.
    if (info->slicedOnPool) RemoveTrigger(info->persScript, info->cutterTrigger);
    if (info->CutterCallback) info->CutterCallback(false, {}, info->CutterPlane, info->UserData);
    if (OnFailed) OnFailed(info->CutterTarget ? info->CutterTarget->object() : nullptr);
  }
}

// The list points at the renderer's own shared materials, so a caller must copy one before
// changing it, as HalfMaterials does.
std::vector<std::shared_ptr<eng::Material>> Cutter::GetMaterials(CutterTarget* target) {
  std::vector<std::shared_ptr<eng::Material>> mats;
  eng::Object* meshObject = target ? target->MeshTransform() : nullptr;
  if (!meshObject) return mats;
  if (eng::Renderer* r = meshObject->get<eng::Renderer>()) {
    const size_t n = r->material_count();
    for (size_t i = 0; i < n; ++i) mats.push_back(r->shared_materials[i]);
  }
  return mats;
}

// Depth-first search that includes the root itself; of several bones with the same name, the first
// one reached is returned. A null root gives null, which lets one search be nested inside another.
eng::Object* Cutter::SearchBone(const std::string& targetName, eng::Object* rootBone) {
  if (!rootBone) return nullptr;
  if (rootBone->name() == targetName) return rootBone;
  for (eng::Object* child : rootBone->children())
    if (eng::Object* found = SearchBone(targetName, child)) return found;
  return nullptr;
}

// Builds the scene objects for a finished split, kept half first. That order lets the later steps
// take the cut material, position and main material from the clone. If no clone was made, the old
// runner is used in its place.
void Cutter::CreateCuttedObjects(const std::shared_ptr<CutterInfo>& info, PersScript* persScript) {
  info->persScript = persScript;
  CutterTarget* target = info->CutterTarget;
  // Gone, or already replaced by the clone of an earlier cut.
  if (!target || target->object()->destroy_pending() || !target->object()->active_in_hierarchy() ||
      !persScript)
    return;
  // Several jobs for one runner can be waiting together. Unless the blade is a multiple cutter, a
  // runner that is already injured is left as it is.
  if (!multipleCutter && persScript->injuredB) return;
  if (!info->CutterMeshes) return;
  const std::array<CutterMesh, 2>& halves = *info->CutterMeshes;

  std::vector<std::shared_ptr<eng::Material>> mats = GetMaterials(target);
  std::vector<eng::Object*> objects(2, nullptr);
  if (eng::Object* stars = persScript->stunnedStars) stars->set_active(false);

  const int runnerIndex = persScript->persScriptIndex;
  // HalfMaterials makes the cap from the last slot, so replacing that slot changes the source of
  // the cap as well as the body material.
  if (!mats.empty())
    mats.back() = persScript->mainMaterial ? persScript->mainMaterial : mats.back();
  eng::Object* kept = CutNewPart(target, info, halves, objects, mats, partIndexToSafe, true);
  PersScript* runner = kept ? kept->get<PersScript>() : persScript;

  // A runner that has a spheredGFXManager gets neither the thrown half nor the pre-cut pieces.
  if (!runner->spheredGFXManager) {
    if (needCuttedPart) {
      // CutNewPart took the list by value and built the kept half from copies, so this change
      // reaches the thrown half alone.
      if (!mats.empty() && runner->cuttedMaterial) mats.back() = runner->cuttedMaterial;
      CutNewPart(target, info, halves, objects, mats, partIndexToCut, false);
    }
    if (eng::Object* tpl = preCuttedPrefab.get()) {
      eng::Object* pieces =
          eng::instantiate(tpl, runner->object()->position(), runner->object()->rotation());
      // The search starts at the children, so a renderer on the prefab's root keeps its own
      // material. The slot count is taken as at least 1, so a renderer without materials still
      // receives one.
      for (eng::Object* child : pieces->children())
        for (eng::Renderer* r : child->get_all_in_children<eng::Renderer>(true))
          for (size_t s = 0; s < std::max<size_t>(r->material_count(), 1); ++s)
            r->set_shared_material(s, runner->mainMaterial);
    }
  }

  // Three indices make a triangle, so 300 entries count as 100. An index other than 0 or 1 counts
  // as 0.
  const auto count = [&](int i) {
    return i >= 0 && i < 2
               ? static_cast<int64_t>(halves[static_cast<size_t>(i)].Triangles.size() / 3)
               : 0;
  };
  eng::trace("cut", {{"runner", runnerIndex},
                     {"blade", object()->path()},
                     {"kept", partIndexToSafe},
                     {"leftTriangles", count(0)},
                     {"rightTriangles", count(1)}});

  // The list has a fixed place for each half, so receivers must expect null entries: without
  // needCuttedPart, the thrown half's place stays empty.
  target->Cutted(objects);
  if (AutoDestroyTarget()) {
    // Zero scale makes the old target vanish at once, while the object itself can still be reached
    // until the delayed destroy a second later.
    target->object()->set_local_scale(eng::vec3(0.0f));
    world().destroy(target->object(), kAutoDestroyDelay);
  }
  if (OnCutted) OnCutted(objects, info->CutterPlane);
  if (info->CutterCallback) info->CutterCallback(true, objects, info->CutterPlane, info->UserData);
}

// Builds half i, and returns null if i is neither 0 nor 1. needAnimation chooses between a clone
// of the runner and a loose rigid body. In both cases cuttedObject[i] receives the "Fill" object
// that carries the mesh, while the return value is the object above it.
eng::Object* Cutter::CutNewPart(CutterTarget* target, const std::shared_ptr<CutterInfo>& info,
                                const std::array<CutterMesh, 2>& cuttedMeshes,
                                std::vector<eng::Object*>& cuttedObject,
                                std::vector<std::shared_ptr<eng::Material>> mats, int i,
                                bool needAnimation) {
  if (i < 0 || i > 1) return nullptr;
  PersScript* runner = info->persScript;
  eng::Object* meshObject = target->MeshTransform();
  const CutterObject* snapshot = info->CutterObject.get();
  std::shared_ptr<eng::Mesh> mesh = SplitMesh(cuttedMeshes[static_cast<size_t>(i)], snapshot);
  const std::vector<std::shared_ptr<eng::Material>> slots = HalfMaterials(mats);

  if (!needAnimation) {
    // The thrown half: a loose piece flying off the blade.
    eng::Object* parent = runner ? runner->thisTrackPart.get() : nullptr;
    eng::Object* piece = world().create_object(
        "[Cutterd]" + (snapshot ? snapshot->_name : meshObject->name()) + std::to_string(i),
        parent);
    piece->set_position_and_rotation(target->object()->position(), target->object()->rotation());
    piece->set_local_scale(eng::vec3(runner ? runner->persSize : 1.0f));
    auto* body = piece->get_or_add<eng::Rigidbody>();
    body->is_kinematic = false;
    eng::Object* self = object();
    // With a direction other than these two, no linear velocity is set and the piece gets just the
    // spin below.
    if (CuttedImpulseDirection == ::CuttedImpulseDirection::LocalForward)
      body->set_velocity(self->forward() * impulseVel);
    else if (CuttedImpulseDirection == ::CuttedImpulseDirection::LocalUpward)
      body->set_velocity(self->up() * impulseVel);
    // The axis is perpendicular to the blade's up and forward, so the piece tumbles about the
    // blade's sideways axis.
    body->set_angular_velocity(eng::cross(self->up(), self->forward()) * kThrownSpin);
    auto* hull = piece->add<eng::MeshCollider>();
    // Physics engines generally cannot simulate a moving body with a concave triangle mesh, so the
    // half collides as its convex hull.
    hull->convex = true;
    hull->mesh = mesh;
    eng::Object* fill = world().create_object("Fill " + std::to_string(i), piece);
    fill->set_position_and_rotation(meshObject->position(), meshObject->rotation());
    fill->set_local_scale(eng::vec3(1.0f));
    fill->add<eng::MeshFilter>()->mesh = mesh;
    auto* renderer = fill->add<eng::MeshRenderer>();
    for (size_t s = 0; s < slots.size(); ++s) renderer->set_shared_material(s, slots[s]);
    piece->set_layer(kThrownLayer);
    fill->set_layer(kThrownLayer);
    cuttedObject[static_cast<size_t>(i)] = fill;
    return piece;
  }

  // ---- The kept half: a clone of the runner takes over ----
  if (!runner) return nullptr;
  // Falls back from the authored roster to the race manager's and then to the static one, and
  // keeps the result for later cuts.
  if (!playersParentScript) {
    if (GameManager* race = GameManager::gameManager.get())
      playersParentScript = race->playersParentScript.get();
    if (!playersParentScript) playersParentScript = PlayersParentScript::playersParentScript;
  }
  runner->isClone = true;
  runner->SetAllBones();
  // The old mask's carrier goes with the old runner; the clone's mask gets its own further down.
  if (MaskCutterController* mask = runner->maskCutter)
    if (eng::Object* carrier = mask->positionParent) world().destroy(carrier);
  eng::Animator* sourceAnimator = runner->animator;
  // Read before the source is switched off. The clone's animator is later bound to a new skeleton
  // and resumes from this state and time; 0, used when there is no animator, skips the resume.
  const int stateId = sourceAnimator ? sourceAnimator->current_state_full_path_id() : 0;
  const float stateTime = sourceAnimator ? sourceAnimator->current_normalized_time() : 0.0f;
  eng::SkinnedMeshRenderer* sourceSkin = meshObject->get<eng::SkinnedMeshRenderer>();
  eng::Renderer* oldBody = runner->fill_SMR;

  eng::Object* source = runner->object();
  eng::Object* cloneObject = eng::instantiate(source, source->parent());
  {
    // A copy takes the materials its data names; the runner's were given at
    // run time (its colour), so the limbs, shoes and accessories take them over.
    const std::vector<eng::Renderer*> from = source->get_all_in_children<eng::Renderer>(true);
    // Both lists walk the same hierarchy, so entries are matched by position. This has to happen
    // before the clone's children are detached below, or the lists would no longer line up.
    const std::vector<eng::Renderer*> to = cloneObject->get_all_in_children<eng::Renderer>(true);
    for (size_t r = 0; r < from.size() && r < to.size(); ++r)
      to[r]->shared_materials = from[r]->shared_materials;
  }
  // For a target in this hierarchy, being inactive is also what makes CreateCuttedObjects drop a
  // later job still aimed at the old runner.
  source->set_active(false);
  // The copied children are detached so that the old skeleton is not mixed up with the new one.
  // Limbs are attached again by SetHandsAndLegsSMRs, and those still without a parent at the end
  // are destroyed. The loop runs over a stored list because set_parent changes the clone's
  // children.
  const std::vector<eng::Object*> copiedChildren = cloneObject->children();
  for (eng::Object* child : copiedChildren) {
    child->set_active(false);
    child->set_parent(nullptr);
  }
  PersScript* clone = cloneObject->get<PersScript>();
  CarryRunnerState(*runner, *clone);
  if (!clone->cutterTarget) clone->cutterTarget = cloneObject->get<CutterTarget>();
  if (!clone->maskCutter) clone->maskCutter = cloneObject->get<MaskCutterController>();
  if (!clone->playersParentScript) clone->playersParentScript = playersParentScript;
  MaskCutterController* mask = clone->maskCutter;
  if (mask) {
    mask->Player = clone;
    // The clone's mask made its carrier from the runner's template as it was
    // created; otherwise it gets one here.
    if (!mask->positionParent)
      if (eng::Object* tpl = clone->MaskObjectPrefab.get())
        mask->TakeCarrier(eng::instantiate(tpl));
    // The mask rides on a bone already (a copy of the runner's): it is not
    // attached afresh at its first update.
    if (MaskCutterController* before = runner->maskCutter)
      mask->currentBoneIndex = before->currentBoneIndex;
    mask->ResetMask();
  }

  cloneObject->set_position_and_rotation(target->object()->position(),
                                         target->object()->rotation());
  cloneObject->set_local_scale(target->object()->local_scale());

  auto* cloneBody = cloneObject->get_or_add<eng::Rigidbody>();
  // Unlike the thrown half, the kept one is not moved by gravity or collision impulses.
  cloneBody->is_kinematic = true;
  cloneBody->use_gravity = false;

  // A fresh skeleton in the pose of the cut.
  eng::Object* sourceRoot = sourceSkin ? sourceSkin->root_bone.get() : nullptr;
  // A target drawn without a skin, or a skin without a root bone, falls back to finding the root
  // by name.
  if (!sourceRoot) sourceRoot = SearchBone(kRootBoneName, source);
  eng::Object* sourceRootParent = sourceRoot ? sourceRoot->parent() : nullptr;
  eng::Object* container = world().create_object(
      WithoutCloneSuffix(sourceRootParent ? sourceRootParent->name() : "Armature"), cloneObject);
  container->set_local_position(eng::vec3(0.0f));
  // If the old root hangs directly from the runner, the scale is already on cloneObject. Copying
  // it here would apply it twice: 1.2 would become 1.44.
  if (sourceRootParent && sourceRootParent != source)
    container->set_local_scale(sourceRootParent->local_scale());
  container->set_rotation(cloneObject->rotation());
  eng::Object* newRoot = nullptr;
  if (sourceRoot) {
    // Copies the bone tree as it is posed now. The local values are then set from the old root, so
    // the new one sits in its container as the old one sat in its parent.
    newRoot = eng::instantiate(sourceRoot, container);
    newRoot->set_name(WithoutCloneSuffix(sourceRoot->name()));
    newRoot->set_local_position(sourceRoot->local_position());
    newRoot->set_local_rotation(sourceRoot->local_rotation());
    newRoot->set_local_scale(sourceRoot->local_scale());
  }
  // Holds one entry per old bone in the same order, null where the name is not found, because the
  // mesh's weights index into this list.
  std::vector<eng::Ref<eng::Object>> newBones;
  if (sourceSkin)
    for (const eng::Ref<eng::Object>& bone : sourceSkin->bones)
      newBones.emplace_back(bone ? SearchBone(bone->name(), newRoot) : nullptr);

  eng::Object* fill = world().create_object("Fill");
  fill->set_position_and_rotation(meshObject->position(), meshObject->rotation());
  // The roster is asked about the old runner because FollowTheClone has not switched it to the
  // clone yet. Without an answer, the position of the clone's parent among its siblings is used.
  // Slot 1 gives layer 13; a slot outside 0 to 2 leaves the layer unchanged.
  int slot = -1;
  if (PlayersParentScript* roster = playersParentScript)
    if (eng::Object* s = roster->SlotOf(runner)) slot = s->sibling_index();
  if (slot < 0 && cloneObject->parent()) slot = cloneObject->parent()->sibling_index();
  if (slot >= 0 && slot < 3) fill->set_layer(kFillLayers[slot]);
  auto* skin = fill->add<eng::SkinnedMeshRenderer>();
  clone->fill_SMR = skin;
  clone->ResetCutterTarget();
  // The clone's own target now names the new body and the new runner in place of what came with
  // the copy.
  if (CutterTarget* cloneTarget = clone->cutterTarget) {
    cloneTarget->persScript = clone;
    cloneTarget->mesh = fill;
  }
  skin->update_when_offscreen = true;
  skin->shared_mesh = mesh;
  skin->bones = newBones;
  skin->root_bone = newRoot;
  skin->cast_shadows = sourceSkin ? sourceSkin->cast_shadows : true;
  // The slots are one longer than the material list, and the last one paints the cap, which is the
  // mesh's last sub-mesh.
  for (size_t s = 0; s < slots.size(); ++s) skin->set_shared_material(s, slots[s]);
  fill->set_parent(cloneObject);
  if (mask) {
    mask->currentRenderer = skin;
    mask->left_Hand_SMR = clone->left_Hand_SMR;
    mask->right_Hand_SMR = clone->right_Hand_SMR;
  }

  // The animation carries on where it was.
  eng::Animator* animator = cloneObject->get<eng::Animator>();
  if (animator) {
    clone->animator = animator;
    // The animator is first pointed at the new skeleton and then put back into the saved state at
    // the saved time. The rope flag is set again from the carried ropedB.
    animator->rebind(container);
    if (stateId != 0) animator->play(stateId, stateTime);
    animator->set_enabled(true);
    if (clone->ropedB) animator->set_bool("RopeB", true);
  }
  if (makeCrowl || makeHalf || makeHangedInjury || clone->swimB) clone->SwitchShoesOff(true);
  // These three start as false on the clone, whatever the old runner had.
  clone->spinnerGrinderB = false;
  clone->bruskGrinderB = false;
  clone->superIdleB = false;
  if (animator) animator->set_bool("RunB", clone->mouseHolded);
  // The shoes of the new skeleton, by name.
  for (eng::Ref<eng::Object>& shoe : clone->shoes)
    if (eng::Object* old = shoe.get()) shoe = SearchBone(old->name(), newRoot);
  // The bone lists and the points that ride on bones, on the new skeleton:
  // the copies the clone came with are gone at the end of this frame.
  clone->SetAllBones();
  // A point already under the clone is left alone. If the new skeleton has no object of that name,
  // the point keeps its old reference.
  for (eng::Ref<eng::Object>* point :
       {&clone->dizzyBoneZToRead, &clone->indicationPivot, &clone->hitPSPoint,
        &clone->monkeyTargetHand, &clone->placeForVacuumSucker, &clone->standUpPivotBone,
        &clone->headAccessory, &clone->waistAccessory, &clone->spineAccessory,
        &clone->chestAccessory, &clone->rightHandAccessory, &clone->leftHandAccessory})
    if (eng::Object* old = point->get(); old && !old->is_child_of(cloneObject))
      if (eng::Object* now = SearchBone(old->name(), newRoot)) *point = now;

  // The cap's centre is in mesh space, so it is taken to world space through the new body. The
  // mask, the splats, the spine test and the injuries all work from this point.
  const eng::vec3 cutPoint = fill->transform_point(CapCenter(*mesh));
  // Started here, but its first step waits for the end of the frame, so the injuries land on a
  // clone whose mask, limbs and links are already in place.
  start_routine(MakeDamages(cutPoint, clone));

  if (mask) {
    mask->cutPoint = cutPoint;
    clone->JustCutted = true;
    // The mask gets the new skeleton before it is asked for the cut bone, since the answer is
    // stored on both the clone and the mask.
    mask->SetBones(newRoot);
    eng::Object* bone = mask->FindCuttedBone(cutPoint, eng::world_up);
    clone->cuttedBone = bone;
    mask->cuttedBone = bone;
    mask->deleteAllAccess = deleteAllAccess;
    mask->crowlB = makeCrowl;
  }
  clone->halfB = makeHalf;
  if (mask && makeCrowl && mask->positionParent) {
    const eng::vec3 normal = info->CutterPlane.WorldNormal();
    // Chooses the side of the normal that does not point upwards. A normal of (0, 1, 0) has a dot
    // product of -1 with down and is flipped to (0, -1, 0), while (0, -1, 0) is kept. A level
    // normal gives 0 and is flipped too.
    const float sign = eng::dot(normal, -eng::world_up) > 0.0f ? 1.0f : -1.0f;
    mask->positionParent->set_position(cutPoint);
    mask->positionParent->set_up(eng::normalize_safe(normal) * sign);
    mask->ApplyPlane(mask->cuttedBone);
    // If the cut bone is not among the active ones, the index taken over from the old mask stays.
    for (size_t b = 0; b < mask->ActiveBones.size(); ++b)
      if (mask->ActiveBones[b].get() == mask->cuttedBone.get())
        mask->currentBoneIndex = static_cast<int>(b);
    clone->StartMaskRegeneration();
  }

  // Compares the cut with a plane 0.1 above the spine bone, along that bone's up axis. A cut 0.15
  // up the axis is 0.05 past the plane and counts as above; one at 0.05 does not. If the bone is
  // missing the answer is false.
  bool aboveSpine = false;
  if (eng::Object* spine = SearchBone(
          kSpinePlaneBone, SearchBone(kRootBoneName, newRoot ? newRoot->parent() : nullptr))) {
    const eng::vec3 p = spine->position() + spine->up() * kSpinePlaneLift;
    aboveSpine = eng::dot(cutPoint - p, spine->up()) > 0.0f;
  }

  // A zero vector means no scripted direction, so the clone's own value stays.
  if (scriptedBladePSDirection != eng::vec3(0.0f))
    clone->bladePSDirection = scriptedBladePSDirection;
  eng::Collider* bladeCollider = collider;
  eng::Object* projectorParent = forceProjectorParent ? forceProjectorParent.get()
                                 : bladeCollider      ? bladeCollider->object()->parent()
                                                      : nullptr;
  clone->CreateSplatsOnBlade(cutPoint, object(), bladeCollider, true, projectorParent);

  // makeDizzy hides the hands outright, while makeDizzyAfterGrind hides them unless the cut was
  // above the spine plane. Legs are hidden for a crawling or hanging runner, whatever the height
  // of the cut.
  const bool hands = !makeDizzy && (!makeDizzyAfterGrind || aboveSpine);
  const bool legs = !makeCrowl && !makeHangedInjury;
  SetHandsAndLegsSMRs(clone->left_Hand_SMR, clone, newBones, newRoot, hands);
  SetHandsAndLegsSMRs(clone->right_Hand_SMR, clone, newBones, newRoot, hands);
  SetHandsAndLegsSMRs(clone->left_Leg_SMR, clone, newBones, newRoot, legs);
  SetHandsAndLegsSMRs(clone->right_Leg_SMR, clone, newBones, newRoot, legs);

  clone->grinderCutter = runner->grinderCutter;
  // The hand-over comes late in the method, when the clone has its body, animator and limbs, so
  // the objects switched to it refer to a built runner.
  FollowTheClone(runner, clone, oldBody, skin);
  clone->StopNearMiss();
  if (NearMissScript* box = clone->nearMiss_Box) box->object()->set_active(false);
  if (pushPers) clone->ChangeDistanceImmediately(pushDistance, true);

  // What was copied with the clone and is not used by it any more.
  for (eng::Object* child : copiedChildren)
    if (child->parent() == nullptr) world().destroy(child);

  cuttedObject[static_cast<size_t>(i)] = fill;
  fill->set_local_position(eng::vec3(0.0f));
  // A mesh on the target's own object already has its scale through the clone's root, so 1 is
  // enough. A mesh on a child object brings its own local scale.
  if (snapshot && snapshot->NeedsScaleAdjust)
    fill->set_local_scale(meshObject == target->object() ? eng::vec3(1.0f)
                                                         : meshObject->local_scale());
  return cloneObject;
}

// Moves a limb that came with the copy onto the new skeleton. Putting it back under the clone also
// saves it from the final clean-up in CutNewPart, which destroys copied children that have no
// parent. This applies to hidden limbs too.
void Cutter::SetHandsAndLegsSMRs(eng::Renderer* renderer, PersScript* persScript,
                                 const std::vector<eng::Ref<eng::Object>>& newBones,
                                 eng::Object* newRootBone, bool setActive) {
  if (!renderer || !persScript) return;
  eng::Object* limb = renderer->object();
  limb->set_parent(persScript->object());
  if (auto* skin = dynamic_cast<eng::SkinnedMeshRenderer*>(renderer)) {
    skin->update_when_offscreen = true;
    // A limb names its own bones; the same names under the new skeleton.
    if (skin->bones.empty()) {
      // A limb without a bone list of its own takes the body's, in the body's order.
      skin->bones = newBones;
    } else {
      for (eng::Ref<eng::Object>& bone : skin->bones)
        if (eng::Object* old = bone.get()) bone = SearchBone(old->name(), newRootBone);
    }
    skin->root_bone = newRootBone;
  }
  // Needed for visible limbs as well, because the clone's children were switched off when they
  // were detached.
  limb->set_active(setActive);
}

// Applies the blade's injuries to the clone. The flags are independent, so one blade can cause
// several. The arguments are held by value because the routine outlives the call that started it,
// and the runner is looked up again after the wait since it may be gone by then.
eng::Routine Cutter::MakeDamages(eng::vec3 worldCenter, eng::Ref<PersScript> persScript) {
  co_await eng::end_of_frame();
  PersScript* runner = persScript.get();
  if (!runner) co_return;
  if (makeCrowl) {
    if (crowlDelay > 0.0f)
      start_routine(MakeCrowlDelayed(persScript, crowlDelay, makeCrowlJump));
    else
      runner->Crowl(makeCrowlJump);
    // The trail is set up now even when the crawl itself is delayed.
    runner->SetCuttedTrail(worldCenter, true);
  }
  if (makeDizzy) {
    runner->Dizzy(true);
    runner->SetStunnedStars(worldCenter, nullptr, eng::world_up);
  }
  if (makeDizzyAfterGrind) {
    runner->Dizzy(true);
    runner->StopToGrind(object());
  }
  if (makeHalf) runner->Half();
  if (makeHangedInjury) runner->HangedInjury(worldCenter);
  if (!ignoreSliceSound) {
    // The sound follows the result: a slice if a second half is thrown, a squash if not.
    if (needCuttedPart)
      runner->PlaySliceSound();
    else
      runner->PlaySquashSound();
  }
}

// Starts the crawl after a wait, during which the runner may have been cut again. A new clone is
// put under the same parent as the runner it replaces, so the parent is searched for the current
// one, and the runner passed in is used if that finds nothing.
eng::Routine Cutter::MakeCrowlDelayed(eng::Ref<PersScript> _persScript, float delay,
                                      bool makeJump) {
  co_await eng::wait_seconds(delay);
  PersScript* runner = _persScript.get();
  if (!runner) co_return;
  eng::Object* parent = runner->object()->parent();
  if (PersScript* current = parent ? parent->get_in_children<PersScript>() : nullptr)
    runner = current;
  runner->Crowl(delay, makeJump, true);
}
