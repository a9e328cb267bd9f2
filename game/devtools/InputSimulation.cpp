// Recording and replaying the player's presses (see InputSimulation.h).
#include "game/devtools/InputSimulation.h"

#include <vector>

#include "engine/anim/anim_json.h"
#include "engine/core/log.h"
#include "engine/core/named_event.h"
#include "engine/core/world.h"
#include "game/devtools/DebugDevMenu.h"
#include "game/race/GameManager.h"
#include "game/runner/PersScript.h"

namespace {

constexpr const char* kMouseDown = "SimulateMouseDown";
constexpr const char* kMouseUp = "SimulateMouseUp";
constexpr const char* kRegenerate = "Regenerate";

InputSimulation::Mode g_mode = InputSimulation::Mode::Off;
std::string g_path;
bool g_saveFailed = false;

}  // namespace

void InputSimulation::Configure(Mode mode, std::string path) {
  g_mode = path.empty() ? Mode::Off : mode;
  g_path = std::move(path);
  g_saveFailed = false;
}

bool InputSimulation::RecordingFailed() { return g_saveFailed; }

InputSimulation::Mode InputSimulation::ConfiguredMode() { return g_mode; }
const std::string& InputSimulation::ConfiguredPath() { return g_path; }

void InputSimulation::on_start() {
  mode_ = g_mode;
  // The level's clock: unscaled seconds from this scene's first frame, so presses made while the
  // game stands still (a time scale of 0) keep the frames they were made in.
  levelStart_ = world().time().unscaled_time();
  if (mode_ == Mode::Record) {
    writeInput = true;
    animationClip = std::make_shared<eng::AnimationClip>("input/recorded");
    animationClip->clear_events();
    // Saved on leaving even when nothing was pressed, so the file is there to replay.
    unsaved_ = true;
  } else if (mode_ == Mode::Replay) {
    writeInput = false;
    std::vector<eng::DataError> errors;
    animationClip = eng::load_clip_file(g_path, "input/replayed", errors);
    if (!animationClip) {
      for (const eng::DataError& e : errors) eng::log_error("--replay-input: " + eng::to_string(e));
      if (errors.empty()) eng::log_error("--replay-input: " + g_path + ": cannot read the clip");
      mode_ = Mode::Off;
    }
  }
}

float InputSimulation::LevelTime() const {
  return static_cast<float>(world().time().unscaled_time() - levelStart_);
}

PersScript* InputSimulation::ControlledRunner() const {
  for (PersScript* p : world().find_objects_of_type<PersScript>())
    if (p->persScriptIndex == persIndexToControl && !p->isClone) return p;
  // A cut runner is replaced by its clone, which carries the same roster index.
  for (PersScript* p : world().find_objects_of_type<PersScript>())
    if (p->persScriptIndex == persIndexToControl) return p;
  return nullptr;
}

bool InputSimulation::HoldsRunner(const PersScript* runner) {
  if (g_mode != Mode::Replay || !runner) return false;
  for (InputSimulation* s : runner->world().find_objects_of_type<InputSimulation>())
    if (s->mode_ == Mode::Replay && s->pressed && s->ControlledRunner() == runner) return true;
  return false;
}

void InputSimulation::TakeControl() {
  if (controlTaken_) return;
  PersScript* runner = ControlledRunner();
  if (!runner) return;
  controlTaken_ = true;
  if (persIndexToControl == 0) return;
  // Another runner of the roster becomes the one pressed, and the camera follows it.
  runner->PlayAsBot = false;
  for (PersScript* p : world().find_objects_of_type<PersScript>()) p->isLeadingCamera = p == runner;
}

void InputSimulation::Record(const char* event) {
  eng::ClipEvent e;
  e.time = LevelTime();
  e.name = event;
  animationClip->add_event(e);
  animationClip->set_length(animationClip->content_length());
  unsaved_ = true;
}

void InputSimulation::on_update() {
  if (mode_ == Mode::Off) return;
  TakeControl();
  if (mode_ == Mode::Record) {
    const eng::Input& input = world().input();
    // Presses the developer menu takes are the menu's, not the race's.
    if ((input.pointer_pressed() || input.key_down(eng::Key::Space)) && !recordedDown_ &&
        !DebugDevMenu::IsPointerInsideDevMenu()) {
      Record(kMouseDown);
      recordedDown_ = true;
    }
    if ((input.pointer_released() || input.key_up(eng::Key::Space)) && recordedDown_) {
      Record(kMouseUp);
      recordedDown_ = false;
    }
    if (input.key_down(eng::Key::P)) Record(kRegenerate);
    const GameManager* race = GameManager::gameManager.get();
    if (race && (race->win || race->lose) && !savedAtEnd_) {
      savedAtEnd_ = true;
      SaveRecording();
    }
    return;
  }
  Replay();
}

void InputSimulation::Replay() {
  const float now = LevelTime();
  std::vector<const eng::ClipEvent*> due;
  eng::collect_events(*animationClip, replayTime_, now, firstReplayFrame_, eng::PlayheadMode::Clamp,
                      due);
  firstReplayFrame_ = false;
  replayTime_ = now;
  for (const eng::ClipEvent* e : due) {
    eng::NamedEvent named;
    named.name = e->name;
    on_named_event(named);
  }
  PersScript* runner = ControlledRunner();
  GameManager* race = GameManager::gameManager.get();
  // A finger held before the race may start keeps asking for the start, as the start gate sees a
  // held finger do.
  if (pressed && race && !race->gameStarted) race->StartGameInput();
  // Pressed again while the race runs; once it is decided the runners finish by themselves.
  const bool racing = race && race->gameStarted && !race->win && !race->lose;
  if (runner && pressed && !runner->mouseHolded && racing && !runner->finishedB)
    runner->TouchDown();
  if (regenerate) {
    regenerate = false;
    if (runner && runner->injuredB) runner->Regenerate();
  }
}

bool InputSimulation::on_named_event(const eng::NamedEvent& e) {
  if (e.name == kMouseDown) {
    SimulateMouseDown();
    return true;
  }
  if (e.name == kMouseUp) {
    SimulateMouseUp();
    return true;
  }
  if (e.name == kRegenerate) {
    Regenerate();
    return true;
  }
  return false;
}

void InputSimulation::SimulateMouseDown() {
  pressed = true;
  GameManager* race = GameManager::gameManager.get();
  if (race && !race->gameStarted) race->StartGameInput();
  if (PersScript* runner = ControlledRunner(); runner && race && race->gameStarted)
    runner->TouchDown();
}

void InputSimulation::SimulateMouseUp() {
  pressed = false;
  if (PersScript* runner = ControlledRunner()) runner->TouchUp();
}

void InputSimulation::Regenerate() { regenerate = true; }

bool InputSimulation::SaveRecording() {
  if (mode_ != Mode::Record || !animationClip) return false;
  std::string why;
  if (!eng::save_clip_file(*animationClip, g_path, &why)) {
    eng::log_error("--record-input: " + why);
    g_saveFailed = true;
    unsaved_ = false;
    return false;
  }
  unsaved_ = false;
  eng::log_info("--record-input: " + std::to_string(animationClip->events().size()) +
                " presses, releases and regenerations saved to " + g_path);
  return true;
}

void InputSimulation::on_quit() {
  if (unsaved_) SaveRecording();
}

void InputSimulation::on_destroy() {
  if (unsaved_) SaveRecording();
}
