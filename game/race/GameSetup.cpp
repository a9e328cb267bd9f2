/*
 * Sets up a world's content and offers tools a view into the running race. A GameContent fills its
 * type registry when built, and its Load then makes the template library, installs the track and
 * skin loaders and checks and registers the scenes, in that order. The launch options live in two
 * file-level optionals, changed only by setters that validate the text first, and read elsewhere
 * through const references. The race state and the pass advice are worked out afresh from the
 * world's objects on each call, and both number the obstacles by the same filter and sort.
 */
#include "game/race/GameSetup.h"

#include "engine/core/memory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/library.h"
#include "engine/anim/register.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/data/data_error.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/register.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#include "engine/spline/register.h"
#include "engine/ui/register.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/CameraScript.h"
#include "game/camera/CameraSetter.h"
#include "game/camera/CameraSetterManager.h"
#include "game/camera/MiniCameraScript.h"
#include "game/cutting/BladeController.h"
#include "game/cutting/CuttedTrailScript.h"
#include "game/cutting/Cutter.h"
#include "game/cutting/CutterTarget.h"
#include "game/cutting/CutterTrigger.h"
#include "game/cutting/MaskCutterController.h"
#include "game/devtools/DebugDevMenu.h"
#include "game/devtools/DevMenuGameSettings.h"
#include "game/devtools/DevMenuTimerButton.h"
#include "game/devtools/InputSimulation.h"
#include "game/difficulty/ABTESTButton.h"
#include "game/difficulty/ABTests.h"
#include "game/difficulty/BotDifficultySetter.h"
#include "game/difficulty/BotLevelSettings.h"
#include "game/difficulty/GameStatsManager.h"
#include "game/meta/AdsQuestionManager.h"
#include "game/meta/FaceManager.h"
#include "game/meta/LastABTestManager.h"
#include "game/meta/LevelButtonScript.h"
#include "game/meta/LevelButtonsManager.h"
#include "game/meta/MainMenuManager.h"
#include "game/meta/PersSkinScript.h"
#include "game/meta/RunnerAppearance.h"
#include "game/meta/ScrollScript.h"
#include "game/meta/ShopButtonScript.h"
#include "game/meta/ShopManager.h"
#include "game/meta/ShopPersScript.h"
#include "game/meta/SkinFiles.h"
#include "game/meta/SkinManager.h"
#include "game/meta/UpgradeManager.h"
#include "game/meta/UpgradesVariansManager.h"
#include "game/obstacles/AnimationListener.h"
#include "game/obstacles/HummerScript.h"
#include "game/obstacles/LevelObstacleSettings.h"
#include "game/obstacles/ObstacleScript.h"
#include "game/obstacles/ObstacleStateHandler.h"
#include "game/obstacles/PusherScript.h"
#include "game/obstacles/RakerScript.h"
#include "game/obstacles/StairsScript.h"
#include "game/obstacles/WaveGenerator.h"
#include "game/race/BossLevelsHelper.h"
#include "game/race/ConfettiShower.h"
#include "game/race/EnemyLoadScreen.h"
#include "game/race/FakeFailScreenManager.h"
#include "game/race/FrameRateLimiter.h"
#include "game/race/GameManager.h"
#include "game/race/GameManagerRoot.h"
#include "game/race/GemRainGenerator.h"
#include "game/race/InitialSceneScript.h"
#include "game/race/PlayersParentScript.h"
#include "game/race/Prefs.h"
#include "game/race/ProgressBarFill.h"
#include "game/race/Screens.h"
#include "game/race/StartSaverScript.h"
#include "game/race/StoredKeys.h"
#include "game/race/TimeManager.h"
#include "game/race/TrophyHolder.h"
#include "game/race/UIEventHandler.h"
#include "game/race/UIManager.h"
#include "game/runner/NearMissScript.h"
#include "game/runner/ObstacleDetector.h"
#include "game/runner/PersScript.h"
#include "game/settings/HapticManager.h"
#include "game/settings/LanguageSelector.h"
#include "game/settings/LocalizedObjects.h"
#include "game/settings/PanelSettings.h"
#include "game/settings/SettingsManager.h"
#include "game/settings/SettingsScreen.h"
#include "game/track/CheckPointGenerator.h"
#include "game/track/CheckPointScript.h"
#include "game/track/ColorScheme.h"
#include "game/track/EnvironmentMesh.h"
#include "game/track/FogCube.h"
#include "game/track/LevelsBackgroundScript.h"
#include "game/track/LightPositionSetter.h"
#include "game/track/LockAtUI.h"
#include "game/track/PathRendererScript.h"
#include "game/track/ProjectorPosSetter.h"
#include "game/track/Sky.h"
#include "game/track/TerrainGenerator.h"
#include "game/track/TerrainParentScript.h"
#include "game/track/TrackFile.h"
#include "game/track/TrackGFXCreator.h"
#include "game/track/TrackParentScript.h"
#include "game/track/TrackPartOffsetScript.h"

#ifndef HOLDRUN_CONTENT_DIR
// Used only when the build defines no directory of its own. Being a relative path, it is resolved
// against the working directory of the process.
#define HOLDRUN_CONTENT_DIR "content"
#endif

namespace {

// Build index → scene file under content/scenes/.
constexpr std::pair<int, const char*> kScenes[] = {{0, "loading"}, {1, "game"}, {2, "shop"}};

// Both stay empty until a setter accepts a text, and a rejected text leaves the earlier value in
// place.
std::optional<std::pair<std::string, std::string>> g_forced_bots;
std::optional<std::string> g_autoplay;

}  // namespace

// Fills the registry that GameContent gives to its template library. The engine's own families go
// in first, then the game's components; a new component type needs its own line here to be in that
// registry.
void RegisterGameTypes(eng::TypeRegistry& types) {
  eng::register_ui_types(types);
  eng::register_anim_types(types);
  eng::register_mesh_types(types);
  eng::register_render_types(types);
  eng::register_spline_types(types);
  eng::register_physics_types(types);
  types.add<FakeFailScreenManager>();
  types.add<FrameRateLimiter>();
  types.add<GameManager>();
  types.add<EnemyLoadScreen>();
  types.add<GameManagerRoot>();
  types.add<InitialSceneScript>();
  types.add<StartSaverScript>();
  types.add<TimeManager>();
  types.add<UIEventHandler>();
  types.add<UIManager>();
  types.add<GameScreen>();
  types.add<LevelPassedScreen>();
  types.add<LevelLostScreen>();
  types.add<StartMenuScreen>();
  types.add<MainSceneScreen>();
  types.add<PersScript>();
  types.add<PlayersParentScript>();
  types.add<ProgressBarFill>();
  types.add<ConfettiShower>();
  types.add<BossLevelsHelper>();
  types.add<TrophyHolder>();
  types.add<SettingsManager>();
  types.add<ValuesSetter>();
  types.add<HapticManager>();
  types.add<PanelSettings>();
  types.add<SettingsScreen>();
  types.add<AdsQuestionManager>();
  types.add<LanguageSelector>();
  types.add<LocalizedObjects>();
  types.add<UpgradeManager>();
  types.add<UpgradesVariansManager>();
  types.add<SkinPreset>();
  types.add<SkinManager>();
  types.add<PersSkinScript>();
  types.add<ShopManager>();
  types.add<ShopButtonScript>();
  types.add<ScrollScript>();
  types.add<ShopPersScript>();
  types.add<FaceManager>();
  types.add<ColorPers>();
  types.add<Shoes>();
  types.add<AccessorySMRAssigner>();
  types.add<MainMenuManager>();
  types.add<LevelButtonScript>();
  types.add<LevelButtonsManager>();
  types.add<LastABTestManager>();
  types.add<TrackParentScript>();
  types.add<TrackPartOffsetScript>();
  types.add<CheckPointGenerator>();
  types.add<CheckPointScript>();
  types.add<StairsScript>();
  types.add<GemRainGenerator>();
  types.add<ColorScheme>();
  types.add<LevelsBackgroundScript>();
  types.add<TrackGFXCreator>();
  types.add<PathRendererScript>();
  types.add<TerrainGenerator>();
  types.add<TerrainParentScript>();
  types.add<EnvironmentMesh>();
  types.add<FogCube>();
  types.add<Sky>();
  types.add<LightPositionSetter>();
  types.add<LockAtUI>();
  types.add<ProjectorPosSetter>();
  types.add<CameraSetter>();
  types.add<CameraSetterManager>();
  types.add<CameraScript>();
  types.add<MiniCameraScript>();
  types.add<CameraFollow>();
  types.add<ObstacleScript>();
  types.add<ObstacleStateHandler>();
  types.add<AnimationListener>();
  types.add<WaveGenerator>();
  types.add<LevelObstacleSettings>();
  types.add<RakerScript>();
  types.add<HummerScript>();
  types.add<PusherScript>();
  types.add<CutterTrigger>();
  types.add<Cutter>();
  types.add<CutterTarget>();
  types.add<BladeController>();
  types.add<MaskCutterController>();
  types.add<CuttedTrailScript>();
  types.add<BotLevelSettings>();
  types.add<NearMissScript>();
  types.add<ObstacleDetector>();
  types.add<BotDifficultySetter>();
  types.add<ABTests>();
  types.add<ABTESTButton>();
  types.add<GameStatsManager>();
  types.add<DebugDevMenu>();
  types.add<DevMenuTimerButton>();
  types.add<DevMenuGameSettings>();
  types.add<InputSimulation>();
}

// The environment variable wins over the built-in directory, but only when it is set and not
// empty. The null test has to come before the dereference, because getenv returns null for an
// unset name.
std::string DefaultContentDir() {
  if (const char* env = std::getenv("HOLDRUN_CONTENT"); env && *env) return env;
  return HOLDRUN_CONTENT_DIR;
}

// Only the types exist after construction. The library is made in Load, so templates(), which
// dereferences library_, may be called only once Load has got past its directory check. The world
// is held by reference and must outlive this object.
GameContent::GameContent(eng::World& world) : world_(world) {
  // Cuts build and drop megabytes of mesh within a frame or two.
  eng::keep_freed_memory();
  RegisterGameTypes(types_);
}

// Problems are appended to errors, which must not be null and is not cleared first. The result is
// true only if every scene file checked out without an error.
bool GameContent::Load(const std::string& content_dir, std::vector<std::string>* errors) {
  // Returning here leaves library_ as it was, which on a first call means null, and registers no
  // scene.
  if (!std::filesystem::is_directory(content_dir)) {
    errors->push_back("no content directory at " + content_dir);
    return false;
  }
  library_ = std::make_unique<eng::TemplateLibrary>(world_, types_, content_dir);
  // These three are reached through global accessors and not through the library, so each is told
  // the root separately, before any scene is checked.
  eng::AnimationLibrary::shared().set_content_root(content_dir);
  eng::materials().set_content_root(content_dir);
  eng::meshes().set_content_root(content_dir);
  // Before the scenes are checked: the game scene lists its tracks as "tpl:tracks/<name>".
  InstallTrackLoader(*library_);
  // And its skin list as "tpl:skins/<name>:SkinPreset".
  InstallSkinLoader(*library_);
  bool ok = true;
  // A bad scene doesn't end the loop, so one run reports the problems of all the files. If only
  // "game" is bad, "loading" and "shop" are still registered under 0 and 2, yet the result is
  // false.
  for (const auto& [index, name] : kScenes) {
    const std::string path = content_dir + "/scenes/" + name + ".json";
    const std::vector<eng::DataError> found = eng::check_scene_file(world_, *library_, path);
    if (!found.empty()) {
      ok = false;
      for (const eng::DataError& e : found) errors->push_back(eng::to_string(e));
      continue;
    }
    // Files were checked at start; one that changed on disk since then is
    // reported in the log and its scene stays empty.
    world_.register_scene(index, name, eng::scene_builder(*library_, path));
  }
  return ok;
}

// Writes the newest-level pair and the saved pair alike, with the number unaltered: 7 puts 7 in
// all four. LoadNextScene copies the newest pair over the saved one, so with both equal that copy
// changes nothing.
void SetLevelCounters(int level) {
  namespace keys = StoredKeys;
  eng::Store& s = Prefs();
  s.set_int(keys::Level, level);
  s.set_int(keys::CycledLevel, level);
  s.set_int(keys::TrueSavedLevel, level);
  s.set_int(keys::CycledSavedLevel, level);
}

// Takes exactly two profile names parted by one comma. Nothing is stored until both have passed,
// so a false result keeps the previous pair. There is no text that clears the pair; even an empty
// one is rejected.
bool SetForcedBotProfiles(const std::string& text) {
  const size_t comma = text.find(',');
  // For "Perfect,NonStop" the comma is at 7 and the size is 15, so both sides have text.
  // "Perfect," fails because 7 + 1 reaches its size of 8, ",NonStop" because the comma is at 0,
  // and a second comma fails the last test. Spaces aren't trimmed, so they stay part of the name.
  if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size() ||
      text.find(',', comma + 1) != std::string::npos)
    return false;
  std::string left = text.substr(0, comma);
  std::string right = text.substr(comma + 1);
  // Only profile levels: a misspelt name would otherwise race a bot without
  // a profile and look like a balancing problem.
  EBotDifficultyLevel level = EBotDifficultyLevel::Undefined;
  // The level is only a place for the lookup to write to; what counts is whether the name was
  // found. The pair is stored as text.
  if (!BotDifficultyLevelFromName(left, level) || !BotDifficultyLevelFromName(right, level))
    return false;
  g_forced_bots = std::make_pair(std::move(left), std::move(right));
  return true;
}

// Refers to the stored value itself, so a reference that is kept shows later changes too.
const std::optional<std::pair<std::string, std::string>>& ForcedBotProfiles() {
  return g_forced_bots;
}

// An empty text switches autoplay off and counts as success. An unknown name returns false and
// leaves the current profile running.
bool SetAutoplayProfile(const std::string& text) {
  if (text.empty()) {
    g_autoplay.reset();
    return true;
  }
  EBotDifficultyLevel level = EBotDifficultyLevel::Undefined;
  if (!BotDifficultyLevelFromName(text, level)) return false;
  g_autoplay = text;
  return true;
}

// The start gate asks this on each update: while a profile is set it counts as a touch inside the
// start zone, so the race can start with no input.
const std::optional<std::string>& AutoplayProfile() { return g_autoplay; }

namespace {

// Searches the enum's name table in order and takes the first entry with the same number. A value
// without a name comes back as its number in text, so the output never lacks a value.
template <class E>
std::string EnumName(E value) {
  for (const auto& [name, v] : eng::EnumNames<E>::get())
    if (v == static_cast<int>(value)) return name;
  return std::to_string(static_cast<int>(value));
}

}  // namespace

// Builds the two arrays as bare members without enclosing braces, so that they can be placed
// inside a larger JSON object. With no runners and no obstacles both arrays are still written,
// just empty.
std::string RaceStateMembers() {
  // In roster order (0 the player, 1 the left bot, 2 the right bot), whatever
  // order the runners were created in.
  std::vector<PersScript*> pers = eng::world().find_objects_of_type<PersScript>();
  // The sort is stable, so runners that share an index keep the order in which the world returned
  // them.
  std::stable_sort(pers.begin(), pers.end(), [](const PersScript* a, const PersScript* b) {
    return a->persScriptIndex < b->persScriptIndex;
  });
  // Each flag brings its own leading comma, so it can only follow another member, never open an
  // object. The key is written unescaped and has to be a plain name.
  const auto flag = [](const char* key, bool v) {
    return std::string(",\"") + key + "\":" + (v ? "true" : "false");
  };
  std::string runners;
  for (const PersScript* p : pers) {
    if (!runners.empty()) runners += ',';
    // Bots give their phase and the index of their obstacle; the player's
    // phase is empty and its index is the one in its own obstacle list.
    const std::string phase = p->PlayAsBot ? EnumName<EBotState>(p->BotState) : "";
    // The index comes first because it is the one member without a leading comma. A runner with an
    // empty persName is listed under its object's name; both go through json_quote since they are
    // free text.
    runners +=
        "{\"runner\":" + std::to_string(p->persScriptIndex) +
        ",\"name\":" + eng::json_quote(p->persName.empty() ? p->object()->name() : p->persName) +
        ",\"overallDistance\":" + eng::format_float(p->overallDistance) +
        ",\"thisDistance\":" + eng::format_float(p->thisDistance) +
        ",\"thisSpeed\":" + eng::format_float(p->thisSpeed) +
        ",\"speedRatio\":" + eng::format_float(p->speedRatio) +
        ",\"bendRatio\":" + eng::format_float(p->bendRatio) + flag("mouseHolded", p->mouseHolded) +
        ",\"botPhase\":" + eng::json_quote(phase) +
        ",\"obstacleIndex\":" + std::to_string(p->currentObstacleIndex) +
        flag("injuredB", p->injuredB) + flag("crowlB", p->crowlB) + flag("dizzyB", p->dizzyB) +
        flag("halfB", p->halfB) + flag("hitB", p->hitB) + flag("hummeredB", p->hummeredB) +
        flag("needledB", p->needledB) + flag("pushedB", p->pushedB) + flag("rollB", p->rollB) +
        flag("mixerB", p->mixerB) + flag("rakedB", p->rakedB) + flag("reviveB", p->reviveB) +
        flag("ropedInjuryB", p->ropedInjuryB) + flag("JustCutted", p->JustCutted) +
        ",\"reviveTime\":" + eng::format_float(p->thisRegenerationTime) + "}";
  }
  // Every configured obstacle handler, in track order.
  std::vector<ObstacleStateHandler*> handlers;
  // Handlers that aren't configured are dropped before numbering, so they use up no index.
  // PlayerPassAdviceRecord filters and sorts the same way; change one without the other and its
  // obstacle number no longer matches the index written here.
  for (ObstacleStateHandler* h : eng::world().find_objects_of_type<ObstacleStateHandler>())
    if (!h->NotConfigured) handlers.push_back(h);
  std::stable_sort(handlers.begin(), handlers.end(),
                   [](const ObstacleStateHandler* a, const ObstacleStateHandler* b) {
                     return a->StartDistance < b->StartDistance;
                   });
  std::string obstacles;
  for (size_t i = 0; i < handlers.size(); ++i) {
    const ObstacleStateHandler* h = handlers[i];
    if (!obstacles.empty()) obstacles += ',';
    obstacles += "{\"index\":" + std::to_string(i) +
                 ",\"StartDistance\":" + eng::format_float(h->StartDistance) +
                 ",\"EndDistance\":" + eng::format_float(h->EndDistance) +
                 ",\"AnimationDuration\":" + eng::format_float(h->AnimationDuration) +
                 ",\"CurrentAnimationTime\":" + eng::format_float(h->CurrentAnimationTime) +
                 flag("IsClosed", h->IsClosed) + flag("CanCut", h->CanCut) + "}";
  }
  return "\"runners\":[" + runners + "],\"obstacles\":[" + obstacles + "]";
}

void TraceState() { eng::tracer().emit_raw("state", RaceStateMembers()); }

// Walks the obstacles in track order and describes the first one the player hasn't passed. Without
// a player's runner the default record comes back: obstacle -1, distances 0, safeNow true.
PassAdvice PlayerPassAdviceRecord() {
  PassAdvice advice;
  const PersScript* player = nullptr;
  // The loop doesn't stop at a match, so if several runners had index 0 the last one found would
  // be used.
  for (const PersScript* p : eng::world().find_objects_of_type<PersScript>())
    if (p->persScriptIndex == 0) player = p;
  if (!player) return advice;
  // Filled in before the search, so the distance is right even when no obstacle is left ahead.
  advice.playerDistance = player->overallDistance;
  std::vector<ObstacleStateHandler*> handlers;
  for (ObstacleStateHandler* h : eng::world().find_objects_of_type<ObstacleStateHandler>())
    if (!h->NotConfigured) handlers.push_back(h);
  std::stable_sort(handlers.begin(), handlers.end(),
                   [](const ObstacleStateHandler* a, const ObstacleStateHandler* b) {
                     return a->StartDistance < b->StartDistance;
                   });
  for (size_t i = 0; i < handlers.size(); ++i) {
    ObstacleStateHandler* h = handlers[i];
    const ObstacleSettings* s = h->GetSettings(player->botType, nullptr);
    // A handler without settings for the player's botType is skipped. The comparison is strict:
    // with an end at 40, a player at exactly 40 still gets this obstacle, and one at 40.1 moves on
    // to the next.
    if (!s || player->overallDistance > s->ObstacleEndDistance) continue;
    // Safe to start through now: the loop is in one of the windows a careful runner takes (no
    // risky ones), or the obstacle has no timing at all.
    bool safe = s->SafeTimings.empty();
    // One fitting window is enough. If the obstacle has windows but each is marked risky, none can
    // set the flag and the answer stays false.
    for (const ObstacleTiming& w : s->SafeTimings)
      if (!w.RiskyTiming && w.Contains(h->CurrentAnimationTime, h->AnimationDuration, 0.0f))
        safe = true;
    // The index counts the skipped handlers too: with the first of three already passed, the
    // second is reported as 1, not 0.
    advice.obstacle = static_cast<int>(i);
    advice.waitFrom = s->SafeZoneStartDistance;
    advice.waitTo = s->SafeZoneEndDistance;
    advice.endDistance = s->ObstacleEndDistance;
    advice.safeNow = safe;
    return advice;
  }
  // Reached when nothing is left ahead: obstacle is still -1, but playerDistance holds the real
  // distance, which tells this apart from a missing player who has moved.
  return advice;
}

// Turns the record into JSON but leaves out playerDistance, so a missing player and a player past
// the last obstacle give the same text.
std::string PlayerPassAdvice() {
  const PassAdvice a = PlayerPassAdviceRecord();
  // The fixed text repeats the record's defaults, so callers find the same five keys whether or
  // not there is an obstacle.
  if (a.obstacle < 0)
    return "{\"obstacle\":-1,\"waitFrom\":0,\"waitTo\":0,\"endDistance\":0,\"safeNow\":true}";
  return "{\"obstacle\":" + std::to_string(a.obstacle) +
         ",\"waitFrom\":" + eng::format_float(a.waitFrom) +
         ",\"waitTo\":" + eng::format_float(a.waitTo) +
         ",\"endDistance\":" + eng::format_float(a.endDistance) +
         ",\"safeNow\":" + (a.safeNow ? "true" : "false") + "}";
}
