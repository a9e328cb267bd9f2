#include "game/difficulty/ABTESTButton.h"

#include <functional>

#include "engine/core/world.h"
#include "game/difficulty/ABTests.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace keys = StoredKeys;

namespace {

constexpr int kGameScene = 1;

void Bind(eng::Button* button, std::function<void()> action) {
  if (!button) return;
  button->on_click().remove_all_listeners();
  button->on_click().add_listener(std::move(action));
}

}  // namespace

void ABTESTButton::on_create() {
  Bind(backButton.get(), [this] { BackCahort(); });
  Bind(nextButton.get(), [this] { NextCahort(); });
  Bind(saveButton.get(), [this] { SaveCahort(); });
}

void ABTESTButton::on_start() {
  // The panel starts when it is first opened, so this is the cohort in force at that moment.
  if (const ABTests* m = ABTests::ABManager.get()) startCahort = m->idCahort;
  currentID = startCahort;
  countCahorts = kCohortCount - 1;
  ShowCohort();
}

void ABTESTButton::NextCahort() {
  currentID += 1;
  if (currentID > countCahorts) currentID = 0;
  ShowCohort();
}

void ABTESTButton::BackCahort() {
  currentID -= 1;
  if (currentID < 0) currentID = countCahorts;
  ShowCohort();
}

void ABTESTButton::SaveCahort() {
  eng::Store& s = Prefs();
  keys::SetIdCahort(s, currentID);
  if (ABTests* m = ABTests::ABManager.get()) m->UpdateCahortByID(currentID);
  // The next race is the user's newest level, whatever older level was being replayed.
  keys::SetCycledSavedLevel(s, keys::GetCycledLevel(s));
  keys::SetTrueSavedLevel(s, keys::GetLevel(s));
  world().load_scene(kGameScene);
}

void ABTESTButton::ShowCohort() {
  if (eng::Text* t = textCahort.get()) t->set_text(CohortName(static_cast<Cahort>(currentID)));
}
