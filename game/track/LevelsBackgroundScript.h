// The level menu's background picture, tinted with the colour of the current environment. The
// colour scheme calls SetBackImage whenever it applies an environment.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace eng {
class Image;
}

class LevelsBackgroundScript : public eng::Component {
  ENG_COMPONENT(LevelsBackgroundScript)
 public:
  // One colour per environment, indexed like the colour scheme's lists.
  std::vector<eng::Color> backgroundColors;
  eng::Ref<eng::Image> backImage;

  // An index without a colour leaves the picture as it is.
  void SetBackImage(int colorSchemeIndex);

  void fields(eng::FieldVisitor& v) override;
};
