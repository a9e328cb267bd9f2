/*
 * Acts once at start; in the level-selection cohort it returns early and leaves the menu's layout
 * untouched.
 */
#include "game/meta/LastABTestManager.h"

#include "game/difficulty/ABTests.h"
#include "game/race/SceneObjects.h"

void LastABTestManager::on_start() {
  if (ABTests::LevelSelectionShown()) return;
  SetShown(levelSelection.get(), false);
  if (eng::RectTransform* promo = crossPromoRectTr.get())
    promo->anchored_position = kCrossPromoWithoutStrip;
}
