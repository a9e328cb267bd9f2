/*
 * Stops the race when the player lifts the finger and shows a prompt with two answers, run and
 * wait. Any touch is the run answer, wherever it lands, and letting the timer run out is the wait
 * answer. An answer first shows on its button, then after touchDelay reaches the runner as
 * TouchDown or TouchUp, and the race gets its time scale back. The delays count real seconds
 * because the prompt sets the race's time scale to 0. The two flags say whether a touch answers a
 * prompt, and the routine handles let a newer input cancel an older answer.
 */
#include "game/meta/AdsQuestionManager.h"

#include <string>

#include "engine/core/input.h"
#include "engine/core/named_event.h"
#include "engine/core/routine.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/text.h"
#include "game/race/GameManager.h"
#include "game/race/SceneObjects.h"
#include "game/runner/PersScript.h"

namespace {

// The clip names have to match the clips of the canvas and button animators.
constexpr const char* kCanvasOn = "QuestionCanvasOn";
constexpr const char* kCanvasOff = "QuestionCanvasOff";
constexpr const char* kButtonLoop = "QuestionButton";
constexpr const char* kButtonIdle = "QuestionButton_Idle";
constexpr const char* kButtonSelected = "QuestionButton_Selected";
// The name of an event, not of a clip; on_named_event compares against it.
constexpr const char* kSwitchAnimatorOff = "SwitchAnimatorOff";

void TracePrompt(const char* state) { eng::trace("prompt", {{"state", state}}); }

// Looked up at each use and may be null, so callers test it.
PersScript* Player() { return PersScript::playerPersScript.get(); }

}  // namespace

void AdsQuestionManager::fields(eng::FieldVisitor& v) {
  v.field("touchDelay", touchDelay);
  v.field("time", time);
  v.field("questionCanvasGO", questionCanvasGO);
  v.field("questionCanvasAnimator", questionCanvasAnimator);
  v.field("pressedYDrag", pressedYDrag);
  v.field("runButtonRectTr", runButtonRectTr);
  v.field("runButtonShadow", runButtonShadow);
  v.field("runButtonImage", runButtonImage);
  v.field("runButtonUnpressedColor", runButtonUnpressedColor);
  v.field("runButtonPressedColor", runButtonPressedColor);
  v.field("waitButtonRectTr", waitButtonRectTr);
  v.field("waitButtonShadow", waitButtonShadow);
  v.field("waitButtonImage", waitButtonImage);
  v.field("waitButtonUnpressedColor", waitButtonUnpressedColor);
  v.field("waitButtonPressedColor", waitButtonPressedColor);
  v.field("questionButtonsAnimators", questionButtonsAnimators);
}

void AdsQuestionManager::on_start() {
  // The drag is taken off y: a button resting at 100 with a drag of 10 is pressed at 90. The
  // positions found at start count as the resting ones, so this must run before a button is moved.
  const eng::vec2 drag(0.0f, pressedYDrag);
  if (eng::RectTransform* run = runButtonRectTr.get()) {
    runButtonUnpressedPos = run->anchored_position;
    runButtonPressedPos = runButtonUnpressedPos - drag;
  }
  if (eng::RectTransform* wait = waitButtonRectTr.get()) {
    waitButtonUnpressedPos = wait->anchored_position;
    waitButtonPressedPos = waitButtonUnpressedPos - drag;
  }
  gameManager = GameManager::gameManager.get();
  // The prompt comes with the level's track, after the scene's texts were translated.
  if (eng::Object* canvas = questionCanvasGO.get()) {
    const eng::Localization& loc = *eng::services().localization;
    // The text itself serves as the key: "Run" looks up "Scene.Run", and a text without an entry
    // stays as it is.
    for (eng::Text* text : canvas->get_all_in_children<eng::Text>(true))
      if (const std::string key = "Scene." + text->text; !text->text.empty() && loc.has(key))
        text->set_text(loc.get(key));
  }
}

void AdsQuestionManager::on_update() {
  if (firstUpdate) {
    // The roster may come a frame after the track that holds the prompt.
    if (PersScript* player = Player()) {
      // Gives the runner the same delay that the routines here wait; done once, on the first frame
      // that has a player.
      player->touchDelay = touchDelay;
      firstUpdate = false;
    }
  }
  if (!gameManager) gameManager = GameManager::gameManager.get();
  GameManager* race = gameManager.get();
  if (!race || !race->gameStarted) return;
  const eng::Input& input = world().input();
  // The lift is handled before the touch. If both fall in one frame, the lift opens the prompt and
  // the touch answers it; the other way round the prompt would open with the finger already down.
  if (input.pointer_released() || input.key_up(eng::Key::Space)) OnFingerLifted();
  if (input.pointer_pressed() || input.key_down(eng::Key::Space)) OnFingerTouched();
}

void AdsQuestionManager::OnFingerLifted() {
  GameManager* race = gameManager.get();
  // Once the race is decided the runners finish by themselves: nothing to choose.
  if (race && (race->win || race->lose)) return;
  if (PersScript* player = Player(); player && player->finishedB) return;
  questionShown_ = true;
  choseRun_ = false;
  if (eng::Object* canvas = questionCanvasGO.get()) canvas->set_active(true);
  if (eng::ClipPlayer* animator = questionCanvasAnimator.get()) {
    animator->set_enabled(true);
    animator->play(kCanvasOn);
  }
  PlayOnButtons(kButtonLoop);
  if (race) race->SetTimeScale(0.0f);
  // An earlier prompt may have left either button pressed, so both are put back.
  SetButtonAtRest(runButtonRectTr.get(), runButtonShadow.get(), runButtonImage.get(),
                  runButtonUnpressedPos, runButtonUnpressedColor);
  SetButtonAtRest(waitButtonRectTr.get(), waitButtonShadow.get(), waitButtonImage.get(),
                  waitButtonUnpressedPos, waitButtonUnpressedColor);
  // A run choice still on its way belongs to the prompt this lift replaces.
  stop_routine(runRoutine_);
  // Left running, this would clear questionShown_ and play the closing clip over the new prompt.
  stop_routine(closeRoutine_);
  stop_routine(waitRoutine);
  waitRoutine = start_routine(WaitChoice());
  TracePrompt("shown");
}

void AdsQuestionManager::OnFingerTouched() {
  // Only a prompt on screen takes the touch; the one that starts the race or follows a run
  // choice is an ordinary touch.
  if (!questionShown_ || choseRun_) return;
  // Set at once, while questionShown_ falls only after the close delay; until the next lift
  // further touches are ignored.
  choseRun_ = true;
  // Without this the timer could still press the wait button and send TouchUp after the run
  // choice.
  stop_routine(waitRoutine);
  PlayOnButtons(kButtonIdle);
  for (eng::RectTransform* button : {runButtonRectTr.get(), waitButtonRectTr.get()})
    if (button) button->object()->set_local_rotation(eng::from_euler(0.0f, 0.0f, 0.0f));
  runRoutine_ = start_routine(RunAfterDelay());
  closeRoutine_ = start_routine(CloseAfterDelay());
  // The touch may come after the timer has already pressed the wait button, and PressButton moves
  // only the button it is given.
  SetButtonAtRest(waitButtonRectTr.get(), waitButtonShadow.get(), waitButtonImage.get(),
                  waitButtonUnpressedPos, waitButtonUnpressedColor);
  PressButton(0);
  TracePrompt("run");
}

// Leaves questionShown_ set, so the prompt stays open after the wait answer and a later touch can
// still choose to run. A touch during the second delay stops the routine before TouchUp is sent.
eng::Routine AdsQuestionManager::WaitChoice() {
  co_await eng::wait_real_seconds(cWaitChoiceTime);
  PressButton(1);
  TracePrompt("wait");
  co_await eng::wait_real_seconds(touchDelay);
  if (PersScript* player = Player()) player->TouchUp();
  ResumeAt(cResumeTimeScale);
  waitRoutine.clear();
}

eng::Routine AdsQuestionManager::RunAfterDelay() {
  co_await eng::wait_real_seconds(touchDelay);
  // The runner gets the press before time moves again, so it does not start from the old input.
  if (PersScript* player = Player()) player->TouchDown();
  ResumeAt(cResumeTimeScale);
  runRoutine_.clear();
}

eng::Routine AdsQuestionManager::CloseAfterDelay() {
  co_await eng::wait_real_seconds(cCloseDelay);
  questionShown_ = false;
  if (eng::ClipPlayer* animator = questionCanvasAnimator.get()) {
    // SwitchAnimatorOff may have disabled the animator since the prompt opened.
    animator->set_enabled(true);
    animator->play(kCanvasOff);
  }
  closeRoutine_.clear();
}

void AdsQuestionManager::ResumeAt(float timeScale) {
  if (GameManager* race = gameManager.get()) race->SetTimeScale(timeScale);
}

void AdsQuestionManager::PlayOnButtons(const char* clip) {
  for (const eng::Ref<eng::ClipPlayer>& animator : questionButtonsAnimators)
    if (eng::ClipPlayer* a = animator.get()) a->play(clip);
}

// Parts that are null are skipped one by one, so a button may lack a shadow or an image.
void AdsQuestionManager::SetButtonAtRest(eng::RectTransform* button, eng::Object* shadow,
                                         eng::Image* image, eng::vec2 pos,
                                         const eng::Color& color) {
  if (button) button->anchored_position = pos;
  SetShown(shadow, true);
  if (image) image->color = color;
}

// Index 0 is run and 1 is wait; questionButtonsAnimators has to list the buttons in that order.
void AdsQuestionManager::PressButton(int index) {
  const bool run = index == 0;
  if (eng::RectTransform* button = run ? runButtonRectTr.get() : waitButtonRectTr.get())
    button->anchored_position = run ? runButtonPressedPos : waitButtonPressedPos;
  SetShown(run ? runButtonShadow.get() : waitButtonShadow.get(), false);
  if (eng::Image* image = run ? runButtonImage.get() : waitButtonImage.get())
    image->color = run ? runButtonPressedColor : waitButtonPressedColor;
  // Idle goes to all the buttons first, then the chosen one changes to the selected clip; in the
  // reverse order idle would replace it.
  PlayOnButtons(kButtonIdle);
  if (static_cast<size_t>(index) < questionButtonsAnimators.size())
    if (eng::ClipPlayer* a = questionButtonsAnimators[static_cast<size_t>(index)].get())
      a->play(kButtonSelected);
}

// The animator stays off until the next lift or the close routine enables it again.
void AdsQuestionManager::SwitchAnimatorOff() {
  if (eng::ClipPlayer* animator = questionCanvasAnimator.get()) animator->set_enabled(false);
}

bool AdsQuestionManager::on_named_event(const eng::NamedEvent& e) {
  if (e.name != kSwitchAnimatorOff) return false;
  SwitchAnimatorOff();
  return true;
}
