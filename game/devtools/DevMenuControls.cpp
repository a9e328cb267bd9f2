// The developer menu's control values (see DevMenuControls.h).
#include "game/devtools/DevMenuControls.h"

#include <cmath>
#include <cstdio>

#include "engine/platform/localization.h"
#include "engine/platform/services.h"

namespace {

// Converts slider numbers and colours to the text the menu shows, and typed hex text back to
// colours. The hex parser and the colour writer share the 0 to 255 channel scale, so a swatch can
// go from colour to text and back with at most rounding loss. Menu texts are looked up by key and
// have their argument filled in here too.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clamping first keeps the result within two hex digits: 0.5 gives 127.5, rounded to 128 ("80"),
// and 1.7 gives 255.
int Channel(float v) { return static_cast<int>(std::lround(eng::clamp01(v) * 255.0f)); }

}  // namespace

std::string FormatSliderValue(float value) {
  const double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
  char text[48];
  // Negative zero equals 0.0, so -0.004 prints as "0.00" and ends as "0".
  std::snprintf(text, sizeof text, "%.2f", rounded == 0.0 ? 0.0 : rounded);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // Zeros stop at the point, so 10.00 becomes "10." and then "10".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string SliderElement::ValueText() const { return FormatSliderValue(value); }
std::string SliderElement::MinText() const { return FormatSliderValue(minValue); }
std::string SliderElement::MaxText() const { return FormatSliderValue(maxValue); }

bool ParseHtmlColor(std::string_view text, eng::Color* out) {
  if (text.empty() || text[0] != '#') return false;
  const std::string_view digits = text.substr(1);
  for (char c : digits)
    if (HexDigit(c) < 0) return false;
  int v[4] = {255, 255, 255, 255};
  if (digits.size() == 3 || digits.size() == 4) {
    // Times 17 doubles the digit: "8" gives 136, the same as "88".
    for (size_t i = 0; i < digits.size(); ++i) v[i] = HexDigit(digits[i]) * 17;
  } else if (digits.size() == 6 || digits.size() == 8) {
    for (size_t i = 0; i < digits.size() / 2; ++i)
      v[i] = HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]);
  } else {
    return false;
  }
  *out = eng::Color(static_cast<float>(v[0]) / 255.0f, static_cast<float>(v[1]) / 255.0f,
                    static_cast<float>(v[2]) / 255.0f, static_cast<float>(v[3]) / 255.0f);
  return true;
}

std::string HtmlColorText(const eng::Color& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", Channel(c.r), Channel(c.g), Channel(c.b),
                Channel(c.a));
  return text;
}

void ColorPickerElement::SetColor(const eng::Color& c) {
  color = c;
  hexText = HtmlColorText(c);
}

bool ColorPickerElement::SetHexText(std::string text) {
  if (text.empty() || text[0] != '#') text.insert(text.begin(), '#');
  // Stored before parsing, so half-typed text stays in the field.
  hexText = text;
  eng::Color parsed;
  if (!ParseHtmlColor(text, &parsed)) return false;
  color = parsed;
  return true;
}

eng::Color ColorPickerElement::ShownColor() const {
  return color.a < 0.1f ? color.with_alpha(1.0f) : color;
}

std::string DevText(std::string_view key, std::string_view arg) {
  const eng::Localization* loc = eng::services().localization;
  std::string text = loc ? loc->get(key) : std::string(key);
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at)) {
    text.replace(at, 3, arg);
    // Skips the inserted text, so an argument containing "{0}" cannot loop forever.
    at += arg.size();
  }
  return text;
}
