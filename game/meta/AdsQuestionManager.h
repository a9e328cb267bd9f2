// The run-or-wait prompt of the levels whose track holds one: whenever the player lifts the
// finger during a race the game freezes and two buttons come up, "run" and "wait". Touching the
// screen again chooses run; doing nothing for 2.5 seconds chooses wait. The choice reaches the
// player's runner `touchDelay` seconds later (real time) and the game then goes on at 1.25 times
// its normal speed. All its waits count real time, so they run while the game is frozen.
#pragma once

#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

class GameManager;

class AdsQuestionManager : public eng::Component {
  ENG_COMPONENT(AdsQuestionManager)
 public:
  // How long the prompt waits for a touch before it chooses wait, in real seconds.
  static constexpr float cWaitChoiceTime = 2.5f;
  // How long a run choice stays on screen before the overlay closes, in real seconds.
  static constexpr float cCloseDelay = 1.0f;
  // The game's speed once a choice has reached the runner.
  static constexpr float cResumeTimeScale = 1.25f;

  // Level data: real seconds between a choice and its effect on the runner (also handed to it).
  float touchDelay = 0.3f;
  // Level data, kept with the prompt but not used by it.
  float time = 0.0f;
  eng::Ref<eng::Object> questionCanvasGO;
  eng::Ref<eng::ClipPlayer> questionCanvasAnimator;
  // Level data: how far a pressed button moves down, in canvas units.
  float pressedYDrag = 20.0f;

  eng::Ref<eng::RectTransform> runButtonRectTr;
  eng::Ref<eng::Object> runButtonShadow;
  eng::Ref<eng::Image> runButtonImage;
  eng::Color runButtonUnpressedColor = eng::Color::white();
  eng::Color runButtonPressedColor = eng::Color::white();
  eng::vec2 runButtonUnpressedPos{0.0f};
  eng::vec2 runButtonPressedPos{0.0f};

  eng::Ref<eng::RectTransform> waitButtonRectTr;
  eng::Ref<eng::Object> waitButtonShadow;
  eng::Ref<eng::Image> waitButtonImage;
  eng::Color waitButtonUnpressedColor = eng::Color::white();
  eng::Color waitButtonPressedColor = eng::Color::white();
  eng::vec2 waitButtonUnpressedPos{0.0f};
  eng::vec2 waitButtonPressedPos{0.0f};

  eng::Ref<GameManager> gameManager;
  eng::RoutineHandle waitRoutine;
  // Entry 0 animates the run button, entry 1 the wait button.
  std::vector<eng::Ref<eng::ClipPlayer>> questionButtonsAnimators;
  bool firstUpdate = true;

  // The overlay is up and waiting for (or showing) a choice.
  bool QuestionShown() const { return questionShown_; }
  // The finger was lifted / touched again (what the frame's input does, also for tests).
  void OnFingerLifted();
  void OnFingerTouched();
  // For the overlay's closing animation.
  void SwitchAnimatorOff();

  void fields(eng::FieldVisitor& v) override;
  bool on_named_event(const eng::NamedEvent& e) override;

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void PlayOnButtons(const char* clip);
  void SetButtonAtRest(eng::RectTransform* button, eng::Object* shadow, eng::Image* image,
                       eng::vec2 pos, const eng::Color& color);
  void PressButton(int index);
  void ResumeAt(float timeScale);
  eng::Routine WaitChoice();
  eng::Routine RunAfterDelay();
  eng::Routine CloseAfterDelay();

  eng::RoutineHandle runRoutine_;
  eng::RoutineHandle closeRoutine_;
  bool questionShown_ = false;
  bool choseRun_ = false;
};
