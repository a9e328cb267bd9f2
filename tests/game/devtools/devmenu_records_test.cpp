// The developer menu's records as the store keeps them: the exact JSON text of the settings and
// the presets (keys in declaration order, vectors and colours as objects), a round trip through a
// store file, and what happens to a damaged or empty text: reported with its key or file, the
// shipped presets used instead, the damaged text kept. And the controls' own rules: HTML colours
// in the swatches' fields, the slider's value text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/devtools/DevMenuControls.h"
#include "game/devtools/DevMenuRecords.h"
#include "game/race/StoredKeys.h"

namespace {

namespace fs = std::filesystem;
namespace keys = StoredKeys;

// Warnings logged while it lives.
struct LogLines {
  // Declared before id because members are initialised in that order: the sink may append here as
  // soon as it is registered.
  std::vector<std::string> lines;
  // The sink holds this, so the object must stay where it was made. A copy would collect nothing
  // itself and would remove the same sink a second time. Messages of other levels are dropped, so
  // the tests' line counts are counts of warnings.
  int id = eng::add_log_sink([this](eng::LogLevel level, std::string_view text) {
    if (level == eng::LogLevel::Warning) lines.emplace_back(text);
  });
  // The body of a destructor runs before the members go, so the sink is gone before the list it
  // writes to.
  ~LogLines() { eng::remove_log_sink(id); }
  std::string joined() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
};

// Fills a few fields across the record and leaves the others at their defaults, so a written text
// shows both kinds. 0.8 and 0.91 have no exact float, so they also test that the short form is
// written and not the digits of the nearest float.
DevMenuPresetElement SomePreset() {
  DevMenuPresetElement p;
  p.CanDeletePreset = true;
  p.FogColor = SerializableColor(eng::Color(0.8f, 0.91f, 1.0f, 1.0f));
  p.WaterColorFoam = SerializableColor(eng::Color(1.0f, 1.0f, 1.0f, 0.5f));
  p.LavaSkyEnabled = true;
  p.TrackColorSpecular = SerializableColor(eng::Color(0.25f, 0.5f, 0.75f, 1.0f));
  return p;
}

// A default text of one shipped preset that cannot be deleted.
const char* kDefaults =
    R"({"Presets": [{"CanDeletePreset": false, "FogColor": {"r": 0.5, "g": 0.5, "b": 0.5, "a": 1}}]})";

TEST(DevMenuRecords, PresetsAreWrittenFieldByFieldInDeclarationOrder) {
  DevMenuPresets presets;
  presets.Presets.push_back(SomePreset());
  // Whole numbers are written without a fraction, as the engine writes every float.
  const std::string zero = R"({"r":0,"g":0,"b":0,"a":0})";
  // The whole text is compared, so a field that is added, renamed or moved fails here. That
  // matters for stored data: an unknown key counts as damage on reading, so a renamed field would
  // make texts already in a store unreadable.
  EXPECT_EQ(DevMenuJson(presets),
            std::string(R"({"Presets":[{"CanDeletePreset":true,"WaterColorSurface":)") + zero +
                R"(,"WaterColorFoam":{"r":1,"g":1,"b":1,"a":0.5},)"
                R"("FogColor":{"r":0.8,"g":0.91,"b":1,"a":1},"SkyGradient1":)" +
                zero + R"(,"SkyGradient2":)" + zero + R"(,"SkyGradient3":)" + zero +
                R"(,"MoonSkyEnabled":false,"LavaSkyEnabled":true,"ObstacleColorDiffuse":)" + zero +
                R"(,"ObstacleColorMain":)" + zero + R"(,"ObstacleColorSpecular":)" + zero +
                R"(,"TrackColorDiffuse":)" + zero + R"(,"TrackColorMain":)" + zero +
                R"(,"TrackColorSpecular":{"r":0.25,"g":0.5,"b":0.75,"a":1}}]})");

  DevMenuSettings settings;
  settings.DevMenuButtonShown = true;
  // Made from two components, the vector is still written with z as 0. The whole number -120 loses
  // its fraction while -300.5 keeps it.
  settings.WindowOffsetMax = SerializableVector(eng::vec2(-120.0f, -300.5f));
  settings.EnableThumbTracking = true;
  settings.ColorPickerPresets.emplace_back(eng::Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(DevMenuJson(settings),
            R"({"DevMenuButtonShown":true,"WindowOffsetMin":{"x":0,"y":0,"z":0},)"
            R"("WindowOffsetMax":{"x":-120,"y":-300.5,"z":0},"WindowPosition":{"x":0,"y":0,"z":0},)"
            R"("EnableAutoLoadPreset":false,"EnableThumbTracking":true,)"
            R"("ColorPickerPresets":[{"r":1,"g":0,"b":0,"a":1}]})");
}

TEST(DevMenuRecords, PresetsComeBackFromAStoreFileAsTheyWereWritten) {
  // The process id in the name keeps test processes that run side by side out of each other's
  // file.
  const fs::path file =
      fs::temp_directory_path() / ("holdrun-devmenu-" + std::to_string(::getpid()) + ".db");
  fs::remove(file);
  DevMenuPresets written;
  // The second preset is all defaults, so the round trip covers untouched fields as well as set
  // ones.
  written.Presets = {SomePreset(), DevMenuPresetElement{}};
  const std::string text = DevMenuJson(written);
  {
    // This store is closed at the end of the block, so the one opened after it has to read the
    // file and cannot answer from memory.
    std::string report;
    auto store = eng::Store::open(file, &report);
    ASSERT_NE(store, nullptr) << report;
    keys::SetDevMenuPresetPref(*store, text);
    // Stops the test here if the write does not finish within two seconds; otherwise the
    // comparison below would fail for a misleading reason.
    ASSERT_TRUE(store->flush(std::chrono::milliseconds(2000)));
  }
  std::string report;
  auto store = eng::Store::open(file, &report);
  ASSERT_NE(store, nullptr) << report;
  EXPECT_EQ(keys::GetDevMenuPresetPref(*store), text);
  // Listening starts once the store is open, so only warnings from loading the presets can fail
  // the test.
  LogLines log;
  DevMenuPresets read = LoadDevMenuPresets(*store, kDefaults, "default_presets.json");
  EXPECT_EQ(read.Presets, written.Presets);
  EXPECT_EQ(DevMenuJson(read), text) << "the same text once written again";
  EXPECT_TRUE(log.lines.empty()) << log.joined();
  // Lets go of the file before it is removed.
  store.reset();
  fs::remove(file);
}

TEST(DevMenuRecords, MissingPresetsStartFromTheShippedOnesAndStoreThem) {
  auto store = eng::Store::open_in_memory();
  DevMenuPresets read = LoadDevMenuPresets(*store, kDefaults, "default_presets.json");
  ASSERT_EQ(read.Presets.size(), 1u);
  EXPECT_FALSE(read.Presets[0].CanDeletePreset);
  EXPECT_EQ(read.Presets[0].FogColor.r, 0.5f);
  // Compared with the record written out again, not with kDefaults: that text has spaces and names
  // two fields only, while the stored one is compact and complete.
  EXPECT_EQ(keys::GetDevMenuPresetPref(*store), DevMenuJson(read));
}

TEST(DevMenuRecords, ADamagedStoredTextIsReportedKeptAndTheShippedPresetsUsed) {
  struct Case {
    const char* text;
    const char* fault;  // in the warning
  };
  // From broken JSON through wrong types and an unknown key to blank text. A wrong type is
  // reported by its path: /Presets/0/FogColor/r is the r of the first preset's fog colour.
  const Case cases[] = {
      {R"({"Presets": [)", "line 1"},
      {"[1, 2]", "expected an object"},
      {R"({"Presets": 5})", "/Presets"},
      {R"({"Presets": [{"FogColor": {"r": "red"}}]})", "/Presets/0/FogColor/r"},
      {R"({"Presets": [], "Extra": true})", "Extra"},
      {"   ", "empty"},
  };
  for (const Case& c : cases) {
    // A new store for each case, so a copy kept for an earlier text cannot satisfy the checks for
    // this one.
    auto store = eng::Store::open_in_memory();
    keys::SetDevMenuPresetPref(*store, c.text);
    LogLines log;
    const DevMenuPresets read = LoadDevMenuPresets(*store, kDefaults, "default_presets.json");
    ASSERT_EQ(read.Presets.size(), 1u) << c.text;
    EXPECT_EQ(read.Presets[0].FogColor.r, 0.5f) << "the shipped preset, for " << c.text;
    // One warning has to carry everything: the key, the fault and the key under which the copy is
    // kept.
    ASSERT_EQ(log.lines.size(), 1u) << c.text << "\n" << log.joined();
    EXPECT_NE(log.lines[0].find("\"DevMenuPresetPref\""), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(c.fault), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("DevMenuPresetPref.damaged"), std::string::npos) << log.lines[0];
    // Here damaged differs from missing: missing presets are replaced in the store by the shipped
    // ones, damaged ones stay under their key.
    EXPECT_EQ(keys::GetDevMenuPresetPref(*store), c.text) << "the damaged text is not overwritten";
    EXPECT_EQ(store->get_text("DevMenuPresetPref.damaged"), c.text) << "and a copy is kept";
  }
}

TEST(DevMenuRecords, DamagedSettingsReadAsZeroAndAreKept) {
  auto store = eng::Store::open_in_memory();
  keys::SetDevMenuSettingsPref(*store, R"({"DevMenuButtonShown": "yes"})");
  LogLines log;
  const DevMenuSettings s = LoadDevMenuSettings(*store);
  // Settings have no shipped text to fall back on, so one value of the wrong type leaves the
  // record at its zero defaults.
  EXPECT_FALSE(s.DevMenuButtonShown);
  ASSERT_EQ(log.lines.size(), 1u) << log.joined();
  EXPECT_NE(log.lines[0].find("\"DevMenuSettingsPref\""), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("/DevMenuButtonShown"), std::string::npos) << log.lines[0];
  EXPECT_EQ(store->get_text("DevMenuSettingsPref.damaged"), R"({"DevMenuButtonShown": "yes"})");

  // A store without the key is not a fault. Unlike missing presets, missing settings are not
  // written back.
  auto fresh = eng::Store::open_in_memory();
  const DevMenuSettings none = LoadDevMenuSettings(*fresh);
  EXPECT_FALSE(none.DevMenuButtonShown);
  EXPECT_TRUE(none.ColorPickerPresets.empty());
  EXPECT_FALSE(fresh->has_key(keys::DevMenuSettingsPref)) << "reading writes nothing";
}

TEST(DevMenuRecords, ADamagedOrEmptyDefaultTextGivesNoPresetsAndSaysWhichFile) {
  // The last two are valid JSON, but they hold no preset and so bring a warning just like the
  // unreadable ones.
  const char* texts[] = {"", "{ not json", R"({"Presets": []})", "{}"};
  for (const char* text : texts) {
    LogLines log;
    const DevMenuPresets read = ParseDefaultPresets(text, "content/devmenu/default_presets.json");
    EXPECT_TRUE(read.Presets.empty()) << text;
    ASSERT_EQ(log.lines.size(), 1u) << text;
    EXPECT_NE(log.lines[0].find("content/devmenu/default_presets.json"), std::string::npos)
        << log.lines[0];
  }
}

TEST(DevMenuControls, SwatchFieldsTakeHtmlColours) {
  struct Case {
    const char* typed;
    bool ok;
    eng::Color color;
  };
  // The short forms double each digit: "#0F08" reads as 00FF0088, and hex 88 is 136, hence an
  // alpha of 136/255. In the eight-digit form hex 80 is 128. Five digits, or letters past F, are
  // refused.
  const Case cases[] = {
      {"#FF0000", true, {1, 0, 0, 1}},
      {"00ff0080", true, {0, 1, 0, 128.0f / 255.0f}},  // the "#" is put in front
      {"#00F", true, {0, 0, 1, 1}},
      {"#0F08", true, {0, 1, 0, 136.0f / 255.0f}},
      {"#12345", false, {}},
      {"#GG0000", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    ColorPickerElement e;
    // None of the accepted texts gives this colour, so a refused text that changed something would
    // be noticed.
    e.SetColor(eng::Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(e.SetHexText(c.typed), c.ok) << c.typed;
    if (c.ok) {
      EXPECT_EQ(e.color, c.color) << c.typed;
    } else {
      EXPECT_EQ(e.color, eng::Color(0.2f, 0.4f, 0.6f, 1.0f)) << "unchanged by " << c.typed;
    }
    // Holds for refused and empty input too, so the field's text is never empty and front() is
    // valid.
    EXPECT_EQ(e.hexText.front(), '#') << c.typed;
  }
  ColorPickerElement faint;
  faint.SetColor(eng::Color(0.3f, 0.3f, 0.3f, 0.05f));
  EXPECT_EQ(faint.ShownColor().a, 1.0f) << "a swatch never disappears";
  // Each channel is scaled to 255 and rounded: 0.3 gives 76.5, then 77, hex 4D; 0.05 gives 12.75,
  // then 13, hex 0D. The text keeps the real alpha although the swatch is shown opaque.
  EXPECT_EQ(faint.hexText, "#4D4D4D0D");
  faint.SetColor(eng::Color(0.3f, 0.3f, 0.3f, 0.5f));
  // An alpha of 0.5 is shown as it is, so only fainter colours are made opaque.
  EXPECT_EQ(faint.ShownColor().a, 0.5f);
}

TEST(DevMenuControls, SliderValuesShowAtMostTwoDecimals) {
  // Rounding comes first, then trailing zeros go: 1.50 becomes "1.5" and 1.00 becomes "1". 0.125
  // is an exact tie and goes up to 0.13. -0.001 rounds to zero and must lose its sign, or the
  // slider would read "-0".
  const std::pair<float, const char*> cases[] = {
      {1.0f, "1"},    {1.5f, "1.5"},        {0.25f, "0.25"}, {0.125f, "0.13"},
      {-0.001f, "0"}, {-12.345f, "-12.35"}, {100.0f, "100"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatSliderValue(value), text) << value;
}

}  // namespace
