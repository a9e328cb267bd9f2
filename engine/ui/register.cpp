// The UI room's entry in the type registry; kept out of eng_ui so that the
// UI model itself does not depend on the data room.
#include "engine/ui/register.h"

#include "engine/data/type_registry.h"
#include "engine/ui/ui.h"

namespace eng {

void register_ui_types(TypeRegistry& types) {
  types.add<RectTransform>();
  types.add<Canvas>();
  types.add<RectMask>();
  types.add<Image>();
  types.add<Text>();
  types.add<Button>();
  types.add<TapArea>();
  types.add<Toggle>();
  types.add<Slider>();
  types.add<ScrollView>();
  types.add<HorizontalLayoutGroup>();
  types.add<EventSystem>();
}

}  // namespace eng
