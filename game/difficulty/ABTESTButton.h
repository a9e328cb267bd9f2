// The tester panel of the game scene: a label with a cohort's name, buttons to step through the
// cohorts and one to save the choice, which stores it, hands it to the cohort manager and reloads
// the game scene on the user's newest level. The panel waits hidden until the in-game settings
// button opens it on a device in tester mode.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class ABTESTButton : public eng::Component {
  ENG_COMPONENT(ABTESTButton)
 public:
  eng::Ref<eng::Text> textCahort;
  eng::Ref<eng::Button> backButton;
  eng::Ref<eng::Button> nextButton;
  eng::Ref<eng::Button> saveButton;

  // The manager's cohort number when the panel first opened.
  int startCahort = 0;
  // The highest cohort number (number of cohorts - 1).
  int countCahorts = 0;
  // The cohort shown, and the one SaveCahort stores.
  int currentID = 0;

  void NextCahort();
  void BackCahort();
  void SaveCahort();

  void fields(eng::FieldVisitor& v) override {
    v.field("textCahort", textCahort);
    v.field("backButton", backButton);
    v.field("nextButton", nextButton);
    v.field("saveButton", saveButton);
  }

 protected:
  void on_create() override;
  void on_start() override;

 private:
  void ShowCohort();
};
