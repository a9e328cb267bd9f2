// The test cohort manager: which of the two product variants this player sees. The loading scene
// creates it, it survives every scene load from its start on, and its presence tells the race
// controller that start-up has run. The cohort comes from the ads service (stored in
// "idCahort_test"), or, on a device in tester mode ("OnBetaAB"), from the tester panel.
// The level menu asks it whether to show the level-selection strip; the developer menu sets the
// cohort through UpdateCahortByID.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/data/fields.h"

enum class Cahort : int { Control = 0, LevelSelection = 1 };

// How many Cahort values there are.
inline constexpr int kCohortCount = 2;

// "Control" or "LevelSelection"; any other stored number prints as itself ("5").
std::string CohortName(Cahort cahort);
// The cohort whose name is exactly `name` (case and spaces count), none for any other text.
std::optional<Cahort> CohortFromName(std::string_view name);

namespace eng {
template <>
struct EnumNames<Cahort> {
  static const EnumNameList& get() {
    static const EnumNameList names = {{"Control", 0}, {"LevelSelection", 1}};
    return names;
  }
};
}  // namespace eng

class ABTests : public eng::Component {
  ENG_COMPONENT(ABTests)
 public:
  // Every copy of the manager's object carries this tag; copies past the first are destroyed.
  static constexpr std::string_view kTag = "ABTESTS";

  // The manager in force: the first one created, never a duplicate that is on its way out.
  static inline eng::Ref<ABTests> ABManager;

  // Tester mode: the cohort is picked by hand and the service's answer is not asked for.
  bool onBeta = false;
  // In tester mode, take the stored cohort (otherwise the scene's `cahort` stays).
  bool loadPlayerPrefs = true;
  // The cohort in force.
  Cahort cahort = Cahort::Control;
  // The stored cohort number ("idCahort_test").
  int idCahort = 0;

  // Runs from start: removes duplicates, keeps the object across loads, decides the cohort.
  void ForceAwake();
  // Sets the cohort in force and its number; the caller writes the store if it wants to.
  void UpdateCahortByID(int cahortID);

  // Whether the level menu shows its level-selection strip (only the LevelSelection cohort).
  bool ShowsLevelSelection() const { return cahort == Cahort::LevelSelection; }
  // The same for the manager in force; false when there is none.
  static bool LevelSelectionShown();

  void fields(eng::FieldVisitor& v) override {
    v.field("loadPlayerPrefs", loadPlayerPrefs);
    v.field("cahort", cahort);
  }

 protected:
  void on_create() override;
  void on_start() override { ForceAwake(); }
};
