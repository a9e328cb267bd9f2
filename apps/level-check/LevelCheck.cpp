// Everything level-check looks at. Loading errors come from the loaders themselves (templates,
// scenes, tracks, materials); what only shows once a track is put together (joins, zones past
// their segment, the room after the finish line) is measured on a copy of the track built in a
// scratch world by the game's own TrackParentScript, frame by frame as in a race, so the lengths
// printed are the ones the race will use.
#include "apps/level-check/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "engine/anim/library.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/skinned_mesh_renderer.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/audio_files.h"
#include "engine/platform/localization.h"
#include "engine/render/camera.h"
#include "engine/spline/spline.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/meta/SkinFiles.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/obstacles/ObstacleTypes.h"
#include "game/race/GameSetup.h"
#include "game/settings/GameSounds.h"
#include "game/track/TrackFile.h"
#include "game/track/TrackParentScript.h"

namespace fs = std::filesystem;
using eng::Json;

namespace {

// Heights and gaps below this at a join are the same ground (a step above it trips the runners).
constexpr float kJoinTolerance = 0.5f;
// Bots run this far past the line before they count as finished.
constexpr float kRunOutAfterFinish = 8.0f;
// Enough for the track's four build frames and a spare.
constexpr int kBuildFrames = 8;
constexpr int kScratchScene = 99;
// Frames after the build for the obstacle handlers to measure themselves.
constexpr int kHandlerFrames = 3;
// The runner's view is checked on a phone held upright, every half unit through each obstacle,
// with the runner as a capsule this tall (feet on the path, chest at half height).
constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 2340;
constexpr float kViewStep = 0.5f;
constexpr float kRunnerHeight = 1.8f;

std::string Num(float v) { return fmt::format("{:.2f}", v); }

class Checker {
 public:
  explicit Checker(std::string dir) : dir_(std::move(dir)) {}

  LevelCheckResult Run() {
    LevelCheckResult r;
    r.report = Json{{"tracks", Json::array()}};
    if (!fs::is_directory(dir_)) {
      Add({dir_, "", "no content folder here"});
      r.problems = problems_;
      return r;
    }
    world_.make_current();
    world_.register_scene(kScratchScene, "level-check", [](eng::World&) {});
    RegisterGameTypes(types_);
    eng::materials().set_content_root(dir_);
    // Obstacles start their clips as the track builds, so clips and meshes come from here too.
    eng::AnimationLibrary::shared().set_content_root(dir_);
    eng::meshes().set_content_root(dir_);
    library_ = std::make_unique<eng::TemplateLibrary>(world_, types_, dir_);
    tracks_ = InstallTrackLoader(*library_);
    const std::shared_ptr<SkinFiles> skins = InstallSkinLoader(*library_);

    for (const eng::DataError& e : eng::find_component_type_errors(types_)) Add(e);
    // Templates and tracks before the scenes, so a broken file is listed ahead of the scenes that
    // refer to it.
    library_->load_all();
    std::vector<std::string> tracks = tracks_->TrackNames();
    // Each track as the balancing tool loads it, with the same words for one that does not.
    for (const std::string& name : tracks)
      for (const eng::DataError& e : LoadTrackTemplate(*library_, *tracks_, name).problems) Add(e);
    // Every skin file, the ones no scene lists yet included.
    for (const std::string& name : skins->SkinNames()) library_->get(name);
    for (const eng::DataError& e : library_->errors()) Add(e);
    r.scenes = CheckScenes();
    CheckMaterials();
    CheckMeshes();
    CheckSounds();
    // The localization tables: each problem with its line and column, and texts a language lacks.
    for (const eng::TableError& e : eng::check_tables((fs::path(dir_) / "loc").string()))
      Add({e.file, "",
           e.line ? fmt::format("line {}, column {}: {}", e.line, e.column, e.message)
                  : e.message});
    for (const std::string& name : tracks)
      if (eng::Object* root = library_->get(name))
        r.report["tracks"].push_back(Measure(name, root));

    // Clips the obstacles asked for while the tracks were built.
    for (const eng::DataError& e : eng::AnimationLibrary::shared().errors()) Add(e);
    // And meshes the built tracks asked for beyond the templates' own.
    for (const eng::DataError& e : eng::meshes().errors()) Add(e);
    r.tracks = static_cast<int>(tracks.size());
    for (const std::string& name : library_->loaded())
      if (name.rfind(TrackFiles::kTrackPrefix, 0) != 0) ++r.templates;
    r.problems = problems_;
    return r;
  }

 private:
  void Add(const eng::DataError& e) {
    if (seen_.insert(eng::to_string(e)).second) problems_.push_back(e);
  }

  int CheckScenes() {
    const fs::path dir = fs::path(dir_) / "scenes";
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".json")
        files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& f : files)
      for (const eng::DataError& e : eng::check_scene_file(world_, *library_, f)) Add(e);
    return static_cast<int>(files.size());
  }

  // Every material a renderer names must exist; a renderer with a name the library lacks would
  // draw nothing in that slot.
  void CheckMaterials() {
    std::set<std::string> checked;
    for (const std::string& name : library_->loaded()) {
      eng::Object* root = library_->get(name);
      for (eng::MeshRenderer* r : root->get_all_in_children<eng::MeshRenderer>(true)) {
        for (const std::string& m : r->material_names) {
          if (!checked.insert(m).second) continue;
          if (!eng::materials().get(m))
            Add({library_->path_of(name), "",
                 "'" + r->object()->path() + "' draws with the material '" + m +
                     "', but there is no " + eng::materials().path_of(m)});
        }
      }
    }
    // A missing file is already listed above with the renderer that wants it.
    std::error_code ec;
    for (const eng::DataError& e : eng::materials().errors())
      if (fs::exists(e.file, ec)) Add(e);
  }

  // Every mesh a template's filter or skinned renderer names must load: a missing or damaged file
  // would leave that object invisible and without its collider. The mesh file's own problem comes
  // first, then the template that wants it.
  void CheckMeshes() {
    // The library also logs each failure; here it is listed as a problem instead.
    eng::LogCapture quiet;
    std::set<std::string> checked;
    for (const std::string& name : library_->loaded()) {
      eng::Object* root = library_->get(name);
      std::vector<std::pair<const eng::Object*, std::string>> wanted;
      for (eng::MeshFilter* f : root->get_all_in_children<eng::MeshFilter>(true))
        wanted.emplace_back(f->object(), f->mesh_name);
      for (eng::SkinnedMeshRenderer* r : root->get_all_in_children<eng::SkinnedMeshRenderer>(true))
        wanted.emplace_back(r->object(), r->mesh_name);
      for (const auto& [o, mesh] : wanted) {
        if (mesh.empty() || !checked.insert(mesh).second) continue;
        if (eng::meshes().get(mesh)) continue;
        for (const eng::DataError& e : eng::meshes().errors())
          if (e.file == eng::meshes().path_of(mesh)) Add(e);
        Add({library_->path_of(name), "",
             "'" + o->path() + "' uses the mesh '" + mesh + "', which does not load (see " +
                 eng::meshes().path_of(mesh) + ")"});
      }
    }
  }

  // Every sound file must decode, and every sound the game plays (its code's, and the loops the
  // obstacles name) must have one: a missing sound is silence where the player expects a cue.
  void CheckSounds() {
    const fs::path dir = fs::path(dir_) / "generated" / "sounds";
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      if (it->path().extension() == ".wav") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
      eng::SoundData sound;
      std::string why;
      if (!in.good() && !in.eof())
        Add({f.string(), "", "cannot read the sound file"});
      else if (!eng::parse_wav(bytes.data(), bytes.size(), &sound, &why))
        Add({f.string(), "", "not a sound the game can play: " + why});
    }
    auto missing = [&](const std::string& sound) {
      std::error_code none;
      return !fs::is_regular_file(GameSounds::SoundFile(dir_, sound), none);
    };
    for (const std::string& sound : GameSounds::CodeSoundNames())
      if (missing(sound))
        Add({GameSounds::SoundFile(dir_, sound), "",
             "missing: the game plays the sound '" + sound + "'"});
    // Each missing loop once, with the first template (in name order) that wants it.
    std::set<std::string> checked;
    for (const std::string& name : library_->loaded())
      for (const ObstacleScript* o : library_->get(name)->get_all_in_children<ObstacleScript>(true))
        if (!o->loopSound.empty() && checked.insert(o->loopSound).second && missing(o->loopSound))
          Add({library_->path_of(name), "",
               "'" + o->object()->path() + "' loops the sound '" + o->loopSound +
                   "', but there is no " + GameSounds::SoundFile(dir_, o->loopSound)});
  }

  Json Measure(const std::string& name, eng::Object* tpl) {
    const TrackSource* source = tracks_->Source(name);
    Json out{{"name", name}, {"file", source ? source->file : library_->path_of(name)}};
    const std::string file = out["file"];

    eng::Object* managerObject = world_.create_object("CameraSetterManager");
    auto* manager = managerObject->add<CameraSetterManager>();
    eng::Object* copy = eng::instantiate(tpl);
    auto* track = copy->get<TrackParentScript>();
    // Measured in the authored order; a shuffled race keeps the ends and only reorders the middle.
    track->randomChild = false;
    track->cameraSetterManager = manager;
    {
      // The obstacles say "INITIALIZED" as they come up; that is for the game's log, not here.
      eng::LogCapture quiet;
      for (int i = 0; i < kBuildFrames && !track->trackIsReady; ++i) world_.frame(1.0f / 60.0f);
      // The obstacle handlers start measuring once the layout is final.
      for (int i = 0; i < kHandlerFrames && track->trackIsReady; ++i) world_.frame(1.0f / 60.0f);
    }
    if (!track->trackIsReady) {
      Add({file, "",
           "the track did not finish building in " + std::to_string(kBuildFrames) + " frames"});
    } else if (source) {
      Report(*source, *track, *manager, out);
    }
    // Everything the build made, zones and finish object included, goes with the scene.
    world_.load_scene(kScratchScene);
    world_.frame(1.0f / 60.0f);
    return out;
  }

  void Report(const TrackSource& source, TrackParentScript& track, CameraSetterManager& manager,
              Json& out) {
    const std::string& file = source.file;
    const size_t count = track.splineComputers.size();
    if (count != source.segments.size()) {
      Add({file, "/segments",
           "the track built " + std::to_string(count) + " segments from " +
               std::to_string(source.segments.size())});
      return;
    }
    Json lengths = Json::array(), segments = Json::array();
    std::vector<float> starts;
    float start = 0.0f;
    for (size_t i = 0; i < count; ++i) {
      const TrackSegmentSource& seg = source.segments[i];
      const float length = track.lengths[i];
      lengths.push_back(eng::value_to_json(length));
      segments.push_back({{"name", seg.name},
                          {"piece", seg.piece},
                          {"start", eng::value_to_json(start)},
                          {"length", eng::value_to_json(length)}});
      starts.push_back(start);
      start += length;
      for (const TrackZoneSource& z : seg.zones)
        if (z.at > length)
          Add({z.file, z.jsonPath + "/at",
               "the zone at " + Num(z.at) + " lies past the end of its segment '" + seg.name +
                   "' (" + Num(length) + " long)"});
      if (i == 0) continue;
      const eng::vec3 end = track.splineComputers[i - 1]->evaluate(1.0).position;
      const eng::vec3 begin = track.splineComputers[i]->evaluate(0.0).position;
      const float step = begin.y - end.y;
      const float gap = eng::distance(eng::flatten(begin), eng::flatten(end));
      if (std::fabs(step) > kJoinTolerance && !seg.fall)
        Add({file, seg.jsonPath,
             "the segment starts " + Num(std::fabs(step)) + (step < 0 ? " lower" : " higher") +
                 " than the previous one ends (runners fall at a step over 0.5; give it \"fall\": "
                 "true if the drop "
                 "is meant)"});
      if (gap > kJoinTolerance && !seg.fall)
        Add({file, seg.jsonPath,
             "the segment starts " + Num(gap) + " away from where the previous one ends"});
    }
    if (!source.segments.empty() && source.segments.back().hasFinish) {
      const TrackSegmentSource& last = source.segments.back();
      const float after = track.lengths.back() - last.finish;
      if (after < kRunOutAfterFinish)
        Add({last.finishFile, last.finishPath,
             "the finish line leaves " + Num(after) + " of track after it; bots run " +
                 Num(kRunOutAfterFinish) + " past the line"});
    }

    // Zones register in running order: segment by segment, each in its "ObstaclesParent" order.
    std::vector<size_t> zoneSegments;
    for (size_t i = 0; i < count; ++i)
      zoneSegments.insert(zoneSegments.end(), source.segments[i].zones.size(), i);
    if (zoneSegments.size() != manager.cameraSetters.size())
      Add({file, "",
           "the track registered " + std::to_string(manager.cameraSetters.size()) +
               " zones of the " + std::to_string(zoneSegments.size()) + " its file lists"});
    Json zones = Json::array();
    std::optional<float> finish;
    for (size_t k = 0; k < manager.cameraSetters.size(); ++k) {
      CameraSetter* z = manager.cameraSetters[k];
      if (!z) continue;
      const eng::Object* o = z->object();
      if (o->compare_tag("Finish") && !finish) finish = z->trueDistance;
      zones.push_back({{"name", o->name()},
                       {"segment", k < zoneSegments.size() ? zoneSegments[k] : 0},
                       {"tag", o->tag()},
                       {"action", z->action},
                       {"trueDistance", eng::value_to_json(z->trueDistance)},
                       {"startDistance", eng::value_to_json(z->startDistance)},
                       {"endDistance", eng::value_to_json(z->endDistance)},
                       {"newDistance", eng::value_to_json(z->newDistance)}});
    }
    if (!finish)
      Add({file, "",
           "no zone is tagged \"Finish\", so the race would end at the scene's finishDistance"});

    out["lengths"] = lengths;
    out["overallTrackLength"] = eng::value_to_json(track.overallTrackLength);
    out["finishDistance"] = finish ? eng::value_to_json(*finish) : Json(nullptr);
    out["segments"] = segments;
    out["zones"] = zones;
    out["obstacles"] = Obstacles(file, manager);
    out["views"] = Views(file, track, manager, starts);
  }

  // Every configured obstacle handler in track order, with what the bots will use: the distances,
  // the loop and each bot type's resolved record. An obstacle that would leave a bot without a
  // record, or whose windows lie outside its loop, is a problem.
  Json Obstacles(const std::string& file, CameraSetterManager& manager) {
    bool ready = false;
    const std::vector<ObstacleStateHandler*> handlers =
        ObstacleStateHandler::Collect(manager, ready);
    Json list = Json::array();
    for (size_t i = 0; i < handlers.size(); ++i) {
      ObstacleStateHandler* h = handlers[i];
      const std::string where =
          "obstacle " + std::to_string(i) + " ('" + h->object()->path() + "')";
      if (!h->IsInitialized) {
        Add({file, "", where + " did not initialise"});
        continue;
      }
      Json bots = Json::object();
      for (EBotType type : {EBotType::Left, EBotType::Middle, EBotType::Right}) {
        const char* name = type == EBotType::Left    ? "Left"
                           : type == EBotType::Right ? "Right"
                                                     : "Middle";
        const ObstacleSettings* s = h->GetSettings(type, nullptr);
        if (!s) {
          if (type != EBotType::Middle)
            Add({file, "",
                 where + " has no settings for " + name +
                     " bots, so they would run straight through it"});
          bots[name] = nullptr;
          continue;
        }
        Json windows = Json::array();
        for (const ObstacleTiming& t : s->SafeTimings) {
          windows.push_back({{"start", eng::value_to_json(t.SafeTimeStart)},
                             {"end", eng::value_to_json(t.SafeTimeEnd)},
                             {"risky", t.RiskyTiming}});
          if (t.SafeTimeStart < 0.0f || t.SafeTimeEnd > h->AnimationDuration ||
              t.SafeTimeStart > t.SafeTimeEnd)
            Add({file, "",
                 where + ": the " + name + " window [" + Num(t.SafeTimeStart) + ", " +
                     Num(t.SafeTimeEnd) + "] does not lie in its " + Num(h->AnimationDuration) +
                     " s loop"});
        }
        bots[name] = {{"type", static_cast<int>(s->Type)},
                      {"safeZoneStart", eng::value_to_json(s->SafeZoneStartDistance)},
                      {"safeZoneEnd", eng::value_to_json(s->SafeZoneEndDistance)},
                      {"obstacleEnd", eng::value_to_json(s->ObstacleEndDistance)},
                      {"windows", windows}};
      }
      list.push_back({{"index", i},
                      {"name", h->object()->name()},
                      {"startDistance", eng::value_to_json(h->StartDistance)},
                      {"endDistance", eng::value_to_json(h->EndDistance)},
                      {"loopLength", eng::value_to_json(h->AnimationDuration)},
                      {"bots", bots}});
    }
    return list;
  }

  // Where the player's runner stands at an overall distance: on the path of the segment that
  // distance falls in, heading along it.
  eng::SplineSample PathAt(TrackParentScript& track, const std::vector<float>& starts,
                           float distance) const {
    size_t seg = 0;
    while (seg + 1 < starts.size() && distance >= starts[seg + 1]) ++seg;
    return track.splineComputers[seg]->evaluate_distance(distance - starts[seg]);
  }

  // The camera preset in force at an overall distance: the last one the runner has passed, as
  // the manager enters them (strictly past its start distance). -1 before the first.
  static int PresetAt(const CameraSetterManager& manager, float distance) {
    int preset = -1;
    for (size_t i = 0; i < manager.distances.size(); ++i)
      if (distance > manager.distances[i]) preset = static_cast<int>(i);
    return preset;
  }

  // Each obstacle's stretch seen through the race camera: the rig stands on the runner with the
  // runner's flattened heading (kept from the preset's start while the preset locks it), the
  // camera sits at the preset's pose in the rig with its FOV, as the preset blend ends. The
  // runner's feet and head must be on the screen and in front of the camera; an obstacle
  // collider between the camera and the runner's chest is only reported.
  Json Views(const std::string& file, TrackParentScript& track, CameraSetterManager& manager,
             const std::vector<float>& starts) {
    Json list = Json::array();
    if (manager.distances.empty() || starts.empty()) return list;
    eng::Object* rig = world_.create_object("ViewRig");
    eng::Object* rotator = world_.create_object("ViewRotator");
    rotator->set_parent(rig);
    eng::Object* cameraObject = world_.create_object("ViewCamera");
    cameraObject->set_parent(rotator);
    eng::Camera* camera = cameraObject->add<eng::Camera>();
    camera->near_clip = 0.3f;
    camera->far_clip = 600.0f;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::find(world_);

    bool ready = false;
    const std::vector<ObstacleStateHandler*> handlers =
        ObstacleStateHandler::Collect(manager, ready);
    for (size_t i = 0; i < handlers.size(); ++i) {
      ObstacleStateHandler* h = handlers[i];
      const eng::Object* obstacle = h->Obstacle ? h->Obstacle->object() : h->object();
      const eng::Object* zone =
          !h->Setters.empty() && h->Setters[0] ? h->Setters[0]->object() : obstacle;
      Json samples = Json::array();
      std::string failure, hidden;
      // The stretch a runner covers for this obstacle: from the earliest safe zone where a lane
      // waits for its window to the furthest point a lane counts as past it.
      float first = h->StartDistance, last = h->EndDistance;
      for (const ObstacleSettings& s : h->Settings) {
        first = std::min(first, s.SafeZoneStartDistance);
        last = std::max(last, s.ObstacleEndDistance);
      }
      for (float d = first; d <= last + 1e-3f; d += kViewStep) {
        const int p = PresetAt(manager, d);
        const size_t preset = static_cast<size_t>(p < 0 ? 0 : p);
        const eng::SplineSample at = PathAt(track, starts, d);
        const float headingAt =
            manager.lockPersRotations[preset] && p >= 0 ? manager.distances[preset] : d;
        eng::vec3 forward = eng::flatten(PathAt(track, starts, headingAt).forward);
        if (eng::magnitude(forward) < 1e-4f) forward = {0.0f, 0.0f, 1.0f};
        rig->set_position(at.position);
        rig->set_rotation(eng::look_rotation(eng::normalize_safe(forward), {0.0f, 1.0f, 0.0f}));
        eng::Object* target = manager.cameraTargetTrs[preset];
        float fov = manager.targetCameraFOVs[preset];
        if (target) {
          cameraObject->set_local_position(target->local_position());
          cameraObject->set_local_rotation(target->local_rotation());
        }
        // A next preset that blends by distance pulls the camera towards itself as the runner
        // nears it, the way the manager moves it.
        const size_t next = preset + 1;
        if (p >= 0 && next < manager.distances.size() && manager.transitWithDistance[next] &&
            manager.cameraTargetTrs[next]) {
          const float a = manager.timeCurve.evaluate(
              eng::inverse_lerp(manager.distances[preset], manager.distances[next], d));
          const eng::Object* to = manager.cameraTargetTrs[next];
          cameraObject->set_local_position(
              eng::lerp(cameraObject->local_position(), to->local_position(), a));
          cameraObject->set_local_rotation(
              eng::slerp(cameraObject->local_rotation(), to->local_rotation(), a));
          fov = eng::lerp(fov, manager.targetCameraFOVs[next], a);
        }
        camera->field_of_view = manager.cameraFOVMultiplier * fov;

        eng::CameraView view;
        view.camera = camera;
        view.width = kScreenWidth;
        view.height = kScreenHeight;
        view.view = eng::camera_view_matrix(*cameraObject);
        view.projection = eng::camera_projection(camera->field_of_view,
                                                 static_cast<float>(kScreenWidth) / kScreenHeight,
                                                 camera->near_clip, camera->far_clip);
        const eng::vec3 up{0.0f, 1.0f, 0.0f};
        const eng::vec3 feet = at.position, head = at.position + up * kRunnerHeight;
        std::string out;
        Json points = Json::object();
        for (const auto& [part, point] : {std::pair<const char*, eng::vec3>{"feet", feet},
                                          std::pair<const char*, eng::vec3>{"head", head}}) {
          eng::ScreenPoint s;
          if (!eng::project_to_screen(view, point, &s)) {
            if (out.empty()) out = std::string("its ") + part + " are behind the camera";
            points[part] = nullptr;
            continue;
          }
          points[part] = {eng::value_to_json(s.position.x), eng::value_to_json(s.position.y)};
          if (out.empty() && (s.position.x < 0.0f || s.position.x > kScreenWidth ||
                              s.position.y < 0.0f || s.position.y > kScreenHeight))
            out = std::string("its ") + part + " are off the screen at (" + Num(s.position.x) +
                  ", " + Num(s.position.y) + ") of " + std::to_string(kScreenWidth) + "x" +
                  std::to_string(kScreenHeight);
        }
        std::string behind;
        if (physics) {
          const eng::vec3 from = cameraObject->position();
          const eng::vec3 chest = at.position + up * (kRunnerHeight * 0.5f);
          const float length = eng::distance(from, chest);
          if (length > 1e-3f)
            for (const eng::RaycastHit& hit :
                 physics->ray_cast_all(from, (chest - from) / length, length))
              // Only what is drawn hides the runner; trigger volumes without a mesh do not.
              if (eng::Object* o = hit.object();
                  o && o->is_child_of(zone) && o->get<eng::MeshRenderer>()) {
                behind = o->name();
                break;
              }
        }
        if (!out.empty() && failure.empty()) {
          failure = out;
          Add({file, "",
               "obstacle " + std::to_string(i) + " ('" + obstacle->path() +
                   "'): the runner leaves the camera's view at " + Num(d) +
                   " along the path: " + out});
        }
        if (!behind.empty() && hidden.empty()) hidden = "hidden behind " + behind + " at " + Num(d);
        samples.push_back({{"distance", eng::value_to_json(d)},
                           {"preset", p},
                           {"screen", points},
                           {"inView", out.empty()},
                           {"hiddenBehind", behind.empty() ? Json(nullptr) : Json(behind)}});
      }
      list.push_back({{"index", i},
                      {"kind", obstacle->name()},
                      {"ok", failure.empty()},
                      {"warning", hidden.empty() ? Json(nullptr) : Json(hidden)},
                      {"samples", samples}});
    }
    return list;
  }

  std::string dir_;
  eng::World world_;
  eng::TypeRegistry types_;
  std::unique_ptr<eng::TemplateLibrary> library_;
  std::shared_ptr<TrackFiles> tracks_;
  std::vector<eng::DataError> problems_;
  std::set<std::string> seen_;
};

}  // namespace

LevelCheckResult RunLevelCheck(const std::string& contentDir) { return Checker(contentDir).Run(); }
