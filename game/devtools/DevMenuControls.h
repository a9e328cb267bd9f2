// The developer menu's controls as plain values: what a slider row, a section toggle and a colour
// swatch hold and how they show it. The panel that draws them (the native builds' view) reads and
// writes these; the menu's handlers (DebugDevMenu) act on the scene.
#pragma once

#include <string>
#include <string_view>

#include "engine/math/math.h"

// A slider row: the slider with its minimum and maximum in labels and its value shown with at
// most two decimals and no trailing zeros ("{0:0.##}": 1.5, 0.25, 3).
struct SliderElement {
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;

  SliderElement() = default;
  SliderElement(float lo, float hi, float v) : minValue(lo), maxValue(hi), value(v) {}
  void Set(float v) { value = eng::clamp(v, minValue, maxValue); }
  std::string ValueText() const;
  std::string MinText() const;
  std::string MaxText() const;
};

// "{0:0.##}": rounded to two decimals, trailing zeros and a trailing point dropped, "-0" as "0".
std::string FormatSliderValue(float value);

// A section of the panel, shown exactly while its toggle is on.
struct GroupToggle {
  bool isOn = false;
};

// An HTML colour: "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" in hexadecimal digits of either case.
// False (and *out unchanged) for any other text.
bool ParseHtmlColor(std::string_view text, eng::Color* out);
// "#RRGGBBAA" in capitals.
std::string HtmlColorText(const eng::Color& c);

// One colour swatch: a hex text field and the colour it shows; its select button opens the shared
// picker at this colour.
struct ColorPickerElement {
  eng::Color color = eng::Color::white();
  // The field's text.
  std::string hexText = "#FFFFFFFF";

  // Takes the colour and shows its hex text.
  void SetColor(const eng::Color& c);
  // The field was edited: a "#" is put in front when missing, and the text, read as an HTML
  // colour, becomes the swatch's colour. False when it is no colour (the colour stays; the field
  // keeps what was typed).
  bool SetHexText(std::string text);
  // The colour the swatch is drawn in: alpha below 0.1 shows fully opaque, so a swatch never
  // disappears.
  eng::Color ShownColor() const;
};

// A localized text of the menu with "{0}" replaced by `arg`.
std::string DevText(std::string_view key, std::string_view arg = {});
