// A blade's cutting end: asked by its triggers to cut a runner along a world
// plane, it snapshots the runner's body, has its worker split it, and back on
// the main thread (its update drains the worker's hand-back) builds the two
// halves. The kept half is a clone of the runner that takes over as the
// runner (skeleton copy, "Fill" body on its slot's layer, animator state, the
// wound mask); the other half is a loose piece thrown away on layer 10. Then
// the runner's injury reactions this blade asks for are played.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "game/cutting/CutterInfo.h"

namespace eng {
class Collider;
class Material;
class Object;
class SkinnedMeshRenderer;
class Renderer;
}  // namespace eng
class CutWorker;
class CutterTarget;
class CutterTrigger;
class PersScript;
class PlayersParentScript;

class Cutter : public eng::Component {
  ENG_COMPONENT(Cutter)
 public:
  Cutter();
  ~Cutter() override;

  eng::Ref<PlayersParentScript> playersParentScript;
  std::function<void(const std::vector<eng::Object*>&, const CutterPlane&)> OnCutted;
  std::function<void(eng::Object*)> OnFailed;

  // Which result half (0 left, 1 right) stays animated and which is thrown.
  int partIndexToSafe = 0;
  int partIndexToCut = 1;
  bool ignoreSliceSound = false;
  bool needCuttedPart = true;
  ::CuttedImpulseDirection CuttedImpulseDirection = ::CuttedImpulseDirection::DoNotThrow;
  float impulseVel = 0.0f;
  eng::Ref<eng::Object> preCuttedPrefab;
  bool pushPers = false;
  float pushDistance = 0.0f;
  bool makeDizzy = false;
  bool makeDizzyAfterGrind = false;
  bool deleteAllAccess = false;
  bool makeCrowl = false;
  bool makeCrowlJump = false;
  float crowlDelay = 0.0f;
  bool makeHalf = false;
  bool makeHangedInjury = false;
  bool multipleCutter = false;
  eng::vec3 scriptedBladePSDirection{0.0f};
  eng::Ref<eng::Collider> collider;
  eng::vec3 prevPos{0.0f};
  eng::vec3 movementDirection{0.0f};
  eng::Ref<eng::Object> forceProjectorParent;

  bool AutoDestroyTarget() const { return _autoDestroyTarget; }
  void SetAutoDestroyTarget(bool v) { _autoDestroyTarget = v; }

  // Creates the worker and subscribes the hand-back; once.
  void Initialize();
  // Makes the heap ready for a cut's burst of mesh, once per process; the loading screen calls it,
  // so the game scene's first frame does not pay for it.
  static void WarmHeap();
  // Asks for a cut along the plane through `position` with `normal` (world);
  // returns at once, the halves come at the next drain.
  void Cut(CutterTarget* target, CutterTrigger* cutterTrigger, const eng::vec3& position,
           const eng::vec3& normal, PersScript* persScript, CutterCallback callback,
           std::any userdata);
  // The slicing thread's hand-back: each appends under its own list's lock.
  void OnCuttedHandler(const std::shared_ptr<CutterInfo>& info);
  void OnFailedHanlder(const std::shared_ptr<CutterInfo>& info);
  // Moves both hand-back lists to the main thread and builds or reports each job.
  void Drain();

  void CreateCuttedObjects(const std::shared_ptr<CutterInfo>& info, PersScript* persScript);
  eng::Object* CutNewPart(CutterTarget* target, const std::shared_ptr<CutterInfo>& info,
                          const std::array<CutterMesh, 2>& cuttedMeshes,
                          std::vector<eng::Object*>& cuttedObject,
                          std::vector<std::shared_ptr<eng::Material>> mats, int i,
                          bool needAnimation);
  void SetHandsAndLegsSMRs(eng::Renderer* renderer, PersScript* persScript,
                           const std::vector<eng::Ref<eng::Object>>& newBones,
                           eng::Object* newRootBone, bool setActive);
  // Depth first over the children, leaf names compared; the root first.
  static eng::Object* SearchBone(const std::string& targetName, eng::Object* rootBone);
  // The target mesh object's materials, slot by slot.
  static std::vector<std::shared_ptr<eng::Material>> GetMaterials(CutterTarget* target);

  eng::Routine MakeDamages(eng::vec3 worldCenter, eng::Ref<PersScript> persScript);
  eng::Routine MakeCrowlDelayed(eng::Ref<PersScript> _persScript, float delay, bool makeJump);

  const std::shared_ptr<CutWorker>& Worker() const { return _worker; }

  void fields(eng::FieldVisitor& v) override;

  // The hand-back between the slicing threads and the main thread; shared
  // with the worker's subscriptions so a job finishing after the blade is gone
  // has somewhere to go.
  struct HandBack {
    std::mutex cutLock;
    std::vector<std::shared_ptr<CutterInfo>> _cuttedInfoList;
    std::mutex failedLock;
    std::vector<std::shared_ptr<CutterInfo>> _failedCutInfoList;
  };

 protected:
  void on_start() override;
  void on_update() override;

 private:
  bool _autoDestroyTarget = true;
  std::shared_ptr<CutWorker> _worker;
  std::shared_ptr<HandBack> _handBack;
  std::deque<std::shared_ptr<CutterInfo>> _cuttedInfoQueue;
  std::deque<std::shared_ptr<CutterInfo>> _failedCutInfoQueue;
  bool _isInitialized = false;
};
