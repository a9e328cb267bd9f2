// A text label. Layout of the glyphs is the renderer's business; the model
// keeps the string, its font, size, colour and alignment in its rectangle.
#pragma once

#include <string>

#include "engine/ui/alignment.h"
#include "engine/ui/graphic.h"

namespace eng {

class Text : public Graphic {
  ENG_COMPONENT(Text)
 public:
  Text() { color = Color::black(); }

  std::string text;
  // Font name in content.
  std::string font = "DejaVuSans";
  // In canvas units.
  float font_size = 36.0f;
  Alignment alignment = Alignment::UpperLeft;
  // An outline around every glyph, in canvas units (at most an eighth of the font size), so the
  // text reads over any picture behind it.
  float outline_width = 0.0f;
  Color outline_color = Color::black();

  void set_text(std::string s) { text = std::move(s); }
  void fields(FieldVisitor& v) override;
};

}  // namespace eng
