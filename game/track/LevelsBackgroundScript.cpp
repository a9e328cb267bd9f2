/*
 * Copies the colour stored for an environment index onto the menu picture; with no picture, or an
 * index below zero or past the list, nothing changes.
 */
#include "game/track/LevelsBackgroundScript.h"

#include "engine/ui/image.h"

void LevelsBackgroundScript::SetBackImage(int colorSchemeIndex) {
  eng::Image* image = backImage;
  if (!image || colorSchemeIndex < 0 ||
      static_cast<size_t>(colorSchemeIndex) >= backgroundColors.size())
    return;
  image->color = backgroundColors[static_cast<size_t>(colorSchemeIndex)];
}

void LevelsBackgroundScript::fields(eng::FieldVisitor& v) {
  v.field("backgroundColors", backgroundColors);
  v.field("backImage", backImage);
}
