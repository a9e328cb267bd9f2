// Recording and replaying the player's presses. It controls the runner at persIndexToControl in
// the roster (0, the player's own, unless the scene says otherwise), making it the player's.
//
// Recording (writeInput): every press adds an animation event "SimulateMouseDown", every release
// "SimulateMouseUp" and the P key "Regenerate", each at the time since the level loaded (unscaled,
// so presses made while the game stands still keep their frames), to
// animationClip (cleared when the level starts); the clip is saved as a clip file (the format of
// content/anim) when the race ends, and again on leaving if anything was added since.
//
// Replaying: the clip plays on the level's clock. Its events start the race if needed and press
// (TouchDown) or release (TouchUp) the runner, or ask for a regeneration; each frame a pressed
// state presses the runner again if it is not held, and an asked-for regeneration regenerates the
// runner if it is injured then.
//
// The app chooses the mode and the file (--record-input FILE, --replay-input FILE) with Configure;
// without one the component does nothing at all.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/clip.h"
#include "engine/core/component.h"
#include "engine/data/fields.h"

class PersScript;

class InputSimulation : public eng::Component {
  ENG_COMPONENT(InputSimulation)
 public:
  enum class Mode { Off, Record, Replay };
  // For every game scene from now on; an empty path turns it off.
  static void Configure(Mode mode, std::string path);
  static Mode ConfiguredMode();
  static const std::string& ConfiguredPath();
  // A recording could not be written since the last Configure (the run then fails).
  static bool RecordingFailed();

  int persIndexToControl = 0;
  bool writeInput = false;
  std::shared_ptr<eng::AnimationClip> animationClip;
  // Replaying: the runner is to be held; a regeneration was asked for.
  bool pressed = false;
  bool regenerate = false;

  void SimulateMouseDown();
  void SimulateMouseUp();
  void Regenerate();
  // The controlled runner, once the roster has it.
  PersScript* ControlledRunner() const;
  // A replay holds this runner down now (a runner that starts its race while held runs at once).
  static bool HoldsRunner(const PersScript* runner);
  // Writes the recorded clip to the configured file; false (logged) when it cannot be written.
  bool SaveRecording();

  bool on_named_event(const eng::NamedEvent& e) override;
  void fields(eng::FieldVisitor& v) override { v.field("persIndexToControl", persIndexToControl); }

 protected:
  void on_start() override;
  void on_update() override;
  void on_quit() override;
  void on_destroy() override;

 private:
  void Record(const char* event);
  void Replay();
  void TakeControl();
  // Unscaled seconds since this level's first frame.
  float LevelTime() const;

  Mode mode_ = Mode::Off;
  double levelStart_ = 0.0;
  bool recordedDown_ = false;
  bool controlTaken_ = false;
  bool savedAtEnd_ = false;
  bool unsaved_ = false;
  bool firstReplayFrame_ = true;
  float replayTime_ = 0.0f;
};
