// The developer menu's records, kept as JSON texts in the preference store: its own settings
// ("DevMenuSettingsPref"), the colour presets ("DevMenuPresetPref") and the last applied or edited
// colours ("DevMenuLastPresetPref"). Each is written as one object whose keys are the fields in
// the order declared here; a vector is {"x","y","z"}, a colour {"r","g","b","a"}, flags true or
// false, lists arrays.
//
// Reading never loses a text: a stored text that is damaged is reported in the log with its key
// and what is wrong, copied to "<key>.damaged" before anything can overwrite it, and the menu goes
// on with the zero record (settings) or the shipped default presets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/store/store.h"

struct SerializableVector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  SerializableVector() = default;
  explicit SerializableVector(eng::vec2 v) : x(v.x), y(v.y) {}
  eng::vec2 xy() const { return {x, y}; }

  void fields(eng::FieldVisitor& v) {
    v.field("x", x);
    v.field("y", y);
    v.field("z", z);
  }
  friend bool operator==(const SerializableVector&, const SerializableVector&) = default;
};

struct SerializableColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  SerializableColor() = default;
  explicit SerializableColor(const eng::Color& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  eng::Color ToColor() const { return eng::Color(r, g, b, a); }

  void fields(eng::FieldVisitor& v) {
    v.field("r", r);
    v.field("g", g);
    v.field("b", b);
    v.field("a", a);
  }
  friend bool operator==(const SerializableColor&, const SerializableColor&) = default;
};

struct DevMenuSettings {
  // The menu button is shown at start (set for good by the hidden 10-second area).
  bool DevMenuButtonShown = false;
  // The panel's lower-left and upper-right offsets and its anchored position, in the menu
  // canvas's units; all zero is the whole screen.
  SerializableVector WindowOffsetMin;
  SerializableVector WindowOffsetMax;
  SerializableVector WindowPosition;
  // Apply the last preset one second after the game scene starts.
  bool EnableAutoLoadPreset = false;
  // A marker follows the finger while it is down.
  bool EnableThumbTracking = false;
  // The colour picker's own swatches.
  std::vector<SerializableColor> ColorPickerPresets;

  void fields(eng::FieldVisitor& v) {
    v.field("DevMenuButtonShown", DevMenuButtonShown);
    v.field("WindowOffsetMin", WindowOffsetMin);
    v.field("WindowOffsetMax", WindowOffsetMax);
    v.field("WindowPosition", WindowPosition);
    v.field("EnableAutoLoadPreset", EnableAutoLoadPreset);
    v.field("EnableThumbTracking", EnableThumbTracking);
    v.field("ColorPickerPresets", ColorPickerPresets);
  }
};

// One colour preset of the scene.
struct DevMenuPresetElement {
  // Presets the developer saved can be deleted (held for three seconds); shipped ones cannot.
  bool CanDeletePreset = false;
  SerializableColor WaterColorSurface;
  SerializableColor WaterColorFoam;
  SerializableColor FogColor;
  SerializableColor SkyGradient1;
  SerializableColor SkyGradient2;
  SerializableColor SkyGradient3;
  bool MoonSkyEnabled = false;
  bool LavaSkyEnabled = false;
  SerializableColor ObstacleColorDiffuse;
  SerializableColor ObstacleColorMain;
  SerializableColor ObstacleColorSpecular;
  SerializableColor TrackColorDiffuse;
  SerializableColor TrackColorMain;
  SerializableColor TrackColorSpecular;

  void fields(eng::FieldVisitor& v) {
    v.field("CanDeletePreset", CanDeletePreset);
    v.field("WaterColorSurface", WaterColorSurface);
    v.field("WaterColorFoam", WaterColorFoam);
    v.field("FogColor", FogColor);
    v.field("SkyGradient1", SkyGradient1);
    v.field("SkyGradient2", SkyGradient2);
    v.field("SkyGradient3", SkyGradient3);
    v.field("MoonSkyEnabled", MoonSkyEnabled);
    v.field("LavaSkyEnabled", LavaSkyEnabled);
    v.field("ObstacleColorDiffuse", ObstacleColorDiffuse);
    v.field("ObstacleColorMain", ObstacleColorMain);
    v.field("ObstacleColorSpecular", ObstacleColorSpecular);
    v.field("TrackColorDiffuse", TrackColorDiffuse);
    v.field("TrackColorMain", TrackColorMain);
    v.field("TrackColorSpecular", TrackColorSpecular);
  }
  friend bool operator==(const DevMenuPresetElement&, const DevMenuPresetElement&) = default;
};

struct DevMenuPresets {
  std::vector<DevMenuPresetElement> Presets;

  void fields(eng::FieldVisitor& v) { v.field("Presets", Presets); }
};

// The record as its JSON text.
std::string DevMenuJson(DevMenuSettings& record);
std::string DevMenuJson(DevMenuPresetElement& record);
std::string DevMenuJson(DevMenuPresets& record);

// Reads text into the record (reset to its zero value first). False with the first fault in
// *fault ("line 1, column 9: ...", "'/Presets/0/FogColor/r': expected a number, got a string")
// when the text is empty, is not one JSON object, or has a key or value the record does not take.
bool ReadDevMenuRecord(std::string_view text, DevMenuSettings* out, std::string* fault);
bool ReadDevMenuRecord(std::string_view text, DevMenuPresetElement* out, std::string* fault);
bool ReadDevMenuRecord(std::string_view text, DevMenuPresets* out, std::string* fault);

// Where a damaged text under `key` is kept: "<key>.damaged".
std::string DamagedCopyKey(std::string_view key);

// The settings as stored: missing gives the zero record; a damaged text is reported, kept under
// its ".damaged" key and read as the zero record.
DevMenuSettings LoadDevMenuSettings(eng::Store& store);

// The shipped presets from their text; `source` names the file in the log. A text that cannot be
// read or holds no preset gives an empty list and a warning naming the file and what is wrong.
DevMenuPresets ParseDefaultPresets(std::string_view text, std::string_view source);

// The presets as stored. Missing: the shipped ones (or none), written under the key. Damaged: the
// shipped ones, with the stored text reported and kept (under its ".damaged" key and under its own
// key, which is written again only when the developer saves or deletes a preset).
DevMenuPresets LoadDevMenuPresets(eng::Store& store, std::string_view defaultsText,
                                  std::string_view defaultsSource);

// The last preset as stored; false (and *out the zero record) when there is none, or it is
// damaged, which is reported and kept as with the others.
bool LoadDevMenuLastPreset(eng::Store& store, DevMenuPresetElement* out);
