// Showing, hiding and writing into the scene objects a component refers to. A reference may be
// empty (a scene without that widget, an object destroyed since): then there is nothing to do.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

inline void SetShown(eng::Object* o, bool shown) {
  if (o) o->set_active(shown);
}

// Shows or hides the component's object.
inline void SetShown(const eng::Component* c, bool shown) {
  if (c) SetShown(c->object(), shown);
}

inline void SetShown(const std::vector<eng::Ref<eng::Object>>& objects, bool shown) {
  for (const eng::Ref<eng::Object>& o : objects) SetShown(o.get(), shown);
}

inline void SetText(eng::Text* text, std::string value) {
  if (text) text->set_text(std::move(value));
}
