// The developer menu's ImGui panel (see DevMenuView.h).
#include "game/devtools/view/DevMenuView.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>
#include <string>

#include "engine/core/world.h"
#include "engine/devui/dev_ui.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "game/devtools/DebugDevMenu.h"
#include "game/devtools/DevMenuGameSettings.h"

namespace {

// The panel's text size in the menu canvas's units: on a 1080-pixel-wide phone 36 pixels, about
// the size of the game's own small labels.
constexpr float kFontUnits = 36.0f;

// Every text the panel shows, so the font atlas holds each of their glyphs.
constexpr const char* kTextKeys[] = {"Dev.Title",
                                     "Dev.Close",
                                     "Dev.FullScreen",
                                     "Dev.Scale",
                                     "Dev.Move",
                                     "Dev.Interface",
                                     "Dev.NearMiss",
                                     "Dev.ProgressBar",
                                     "Dev.HomeButton",
                                     "Dev.RestartButton",
                                     "Dev.Camera",
                                     "Dev.PosX",
                                     "Dev.PosY",
                                     "Dev.PosZ",
                                     "Dev.RotX",
                                     "Dev.RotY",
                                     "Dev.RotZ",
                                     "Dev.FOV",
                                     "Dev.Time",
                                     "Dev.TimeScale",
                                     "Dev.Cohort",
                                     "Dev.Apply",
                                     "Dev.LevelSection",
                                     "Dev.Level",
                                     "Dev.Skip",
                                     "Dev.Characters",
                                     "Dev.Jiggle",
                                     "Dev.ShowCharacters",
                                     "Dev.MaxBend",
                                     "Dev.Colours",
                                     "Dev.Fog",
                                     "Dev.Sky1",
                                     "Dev.Sky2",
                                     "Dev.Sky3",
                                     "Dev.WaterSurface",
                                     "Dev.WaterFoam",
                                     "Dev.TrackDiffuse",
                                     "Dev.TrackMain",
                                     "Dev.TrackSpecular",
                                     "Dev.ObstacleDiffuse",
                                     "Dev.ObstacleMain",
                                     "Dev.ObstacleSpecular",
                                     "Dev.Picker",
                                     "Dev.Select",
                                     "Dev.AddPreset",
                                     "Dev.Presets",
                                     "Dev.Preset",
                                     "Dev.SavePreset",
                                     "Dev.HoldToDelete",
                                     "Dev.NoPresets",
                                     "Dev.Other",
                                     "Dev.ThumbTracking",
                                     "Dev.AutoLoad",
                                     "Dev.HideButtonImage",
                                     "Dev.CanvasScale",
                                     "Dev.LevelSettings",
                                     "Dev.SettingsLevel",
                                     "Dev.InfantryType",
                                     "Dev.ArcherType",
                                     "Dev.VisualType",
                                     "Dev.Reload",
                                     "Dev.Data",
                                     "Dev.ResetGameData",
                                     "Dev.ResetAllData",
                                     "Dev.Sure",
                                     "Dev.Yes",
                                     "Dev.No"};

// Returns a std::string by value, so the pointer in T(key).c_str() lasts only to the end of the
// statement that makes it. Code that needs the text longer keeps the string, as Header does with
// its button labels.
std::string T(const char* key) { return DevText(key); }

// A label with a fixed ImGui id after it, so ids stay the same in every language.
std::string Id(const std::string& label, const char* id) { return label + "##" + id; }

// The texts of the current language, joined: what the font must cover.
const std::string& GlyphText(std::string* language) {
  // Both strings outlive the call, so the returned reference stays valid. Its contents are
  // replaced by the first call after the language changes.
  static std::string cachedLanguage, cachedText;
  const eng::Localization* loc = eng::services().localization;
  const std::string lang = loc ? loc->language_name() : "English";
  // The view asks for this text whenever it is wanted, so the joining is done only when the
  // language differs from the cached one or nothing has been gathered yet.
  if (lang != cachedLanguage || cachedText.empty()) {
    cachedLanguage = lang;
    cachedText.clear();
    for (const char* key : kTextKeys) cachedText += DevText(key);
    // Slider values and hex codes come from the menu's state and not from a text key, so the
    // characters they need are added by hand.
    cachedText += "0123456789.-:#";
  }
  *language = cachedLanguage;
  return cachedText;
}

// The face of the CJK collection the language's texts are drawn in.
int CjkFace(const std::string& language) {
  // The names must match what language_name() returns letter for letter; any other language,
  // English included, gets face 0.
  if (language == "Chinese Simplified") return 2;
  if (language == "Chinese Traditional") return 3;
  return 0;
}

ImVec4 Im(const eng::Color& c) { return ImVec4(c.r, c.g, c.b, c.a); }

// Screen pixels with y up (the engine's) from ImGui's, with y down.
eng::Rect WindowRectUp() {
  // ImGui gives the top left corner, while the engine's rectangle starts at the bottom. On a
  // display 1000 high, a window at y 200 and 300 high gives 1000 - 200 - 300 = 500 as its lower
  // edge and 1000 - 200 = 800 as its upper one.
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  const float h = ImGui::GetIO().DisplaySize.y;
  return {eng::vec2(pos.x, h - pos.y - size.y), eng::vec2(pos.x + size.x, h - pos.y)};
}

// The window follows a finger dragged over its background, as a phone's lists do.
void DragScroll() {
  const ImGuiIO& io = ImGui::GetIO();
  // An item that is being held keeps the drag to itself; without the last test, pulling a slider
  // would scroll the list too. The movement is subtracted so the contents go with the finger: 10
  // pixels down lowers the scroll offset by 10.
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseDragging(0) &&
      !ImGui::IsAnyItemActive())
    ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseDelta.y);
}

// A format ImGui prints as the text itself.
std::string Literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Doubles each percent sign: "50%" becomes "50%%", which a printf-style format prints as
    // "50%". A single one would be read as the start of a conversion.
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

// A slider row: label, minimum, slider with its value, maximum. True when it moved (v then holds
// the new value).
bool SliderRow(const char* id, const std::string& label, const SliderElement& s, float* v) {
  // Fills exactly the four columns set up by BeginSliderTable, so it may run only between a
  // successful BeginSliderTable and its EndTable. It overwrites v with the slider's present value
  // on every call, which is why callers can share one variable between rows.
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label.c_str());
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextDisabled("%s", s.MinText().c_str());
  ImGui::TableNextColumn();
  // A tiny negative width tells ImGui to stretch the item to the right edge of its cell.
  ImGui::SetNextItemWidth(-FLT_MIN);
  *v = s.value;
  // ImGui changes only *v; the SliderElement is const here, and the caller hands the new value to
  // one of the menu's setters. The number on the slider is the element's own text, passed through
  // Literal. The result is kept because the row's last cell is still to be filled.
  const bool moved = ImGui::SliderFloat((std::string("##") + id).c_str(), v, s.minValue, s.maxValue,
                                        Literal(s.ValueText()).c_str());
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextDisabled("%s", s.MaxText().c_str());
  return moved;
}

// When this returns false no table was begun, and the caller must leave without calling EndTable.
// The slider column stretches over whatever width the three fixed columns leave.
bool BeginSliderTable(const char* id) {
  if (!ImGui::BeginTable(id, 4, ImGuiTableFlags_SizingFixedFit)) return false;
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("min", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("slider", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("max", ImGuiTableColumnFlags_WidthFixed);
  return true;
}

// The open flag is only the starting state; after that ImGui remembers how the developer left the
// header. While it is closed this returns false and the section functions return before submitting
// their items.
bool Section(const char* key, const char* id, bool open) {
  return ImGui::CollapsingHeader(Id(T(key), id).c_str(), open ? ImGuiTreeNodeFlags_DefaultOpen : 0);
}

// "#" and hexadecimal digits only in the swatches' fields.
int HexFilter(ImGuiInputTextCallbackData* data) {
  // ImGui calls this for each character typed, and a result of 1 drops the character. The place of
  // "#" and the length are not checked here; the whole text goes to SetSwatchHex.
  const ImWchar c = data->EventChar;
  const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return hex || c == '#' ? 0 : 1;
}

// What the view itself must remember between frames, since ImGui's items are submitted anew each
// frame. The menu's values live in DebugDevMenu.
struct ViewState {
  // The swatches' fields while they are edited.
  std::array<std::array<char, 16>, kDevMenuSwatchCount> hex{};
  // Whether each field was active when last drawn. ColoursSection reads it before drawing the
  // field and sets it again straight after.
  std::array<bool, kDevMenuSwatchCount> editing{};
  // Which of the two reset buttons opened the shared question in DataSection: true for all data,
  // false for the game data alone.
  bool confirmAll = false;
};

// One state for the whole program, made on the first call, so it also outlasts any single
// DebugDevMenu.
ViewState& State() {
  static ViewState state;
  return state;
}

// Draws the title and a group of buttons aligned to the right edge. ImGui places items from left
// to right, so the labels are built and measured first, and the group's start is worked out from
// their total width.
void Header(DebugDevMenu& m) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("Dev.Title").c_str());
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string close = Id(T("Dev.Close"), "close");
  const std::string mode = Id(T(m.RescaleMode ? "Dev.Scale" : "Dev.Move"), "mode");
  const std::string full = Id(T("Dev.FullScreen"), "full");
  const float handle = ImGui::GetFrameHeight() * 1.4f;
  const auto width = [&style](const std::string& label) {
    // CalcTextSize would count the hidden id as well, so the label is cut at "##". Without that
    // the buttons would be reckoned too wide and the group would start too far left.
    const std::string shown = label.substr(0, label.find("##"));
    return ImGui::CalcTextSize(shown.c_str()).x + style.FramePadding.x * 2.0f;
  };
  // Three items have two gaps between them: widths of 100, 80 and 50 with a spacing of 8 make 246.
  // The full-screen button, when shown, adds its own width and one more gap. This sum has to
  // follow the buttons drawn below.
  float right = width(close) + width(mode) + handle + style.ItemSpacing.x * 2.0f;
  if (!m.IsFullScreen()) right += width(full) + style.ItemSpacing.x;
  // With the content ending at 900 and a group 246 wide, the buttons start at 654. After the title
  // the cursor is back at the start of a line, so the maximum keeps a group wider than the panel
  // from starting left of the content.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - right));
  if (!m.IsFullScreen()) {
    if (ImGui::Button(full.c_str())) m.SetFullScreen();
    ImGui::SameLine();
  }
  // The label names the mode now in force, and a press changes to the other one.
  if (ImGui::Button(mode.c_str())) m.RescaleMode = !m.RescaleMode;
  ImGui::SameLine();
  // The window's handle: dragged, it resizes or moves the panel.
  ImGui::Button(m.RescaleMode ? "\u21F2##handle" : "\u2195##handle", ImVec2(handle, 0.0f));
  // This asks about the item submitted last, so nothing may be drawn between the handle and these
  // tests. The y movement changes sign for the engine's upward axis: 5 pixels down is passed on as
  // -5. Frames without movement make no call.
  if (ImGui::IsItemActive() && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f))
    m.DragWindowHandle(eng::vec2(io.MouseDelta.x, -io.MouseDelta.y));
  // True once, in the frame the handle is let go, and also when it was pressed but not moved, so
  // EndWindowDrag can follow a press with no DragWindowHandle before it.
  if (ImGui::IsItemDeactivated()) m.EndWindowDrag();
  ImGui::SameLine();
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.94f, 0.35f, 0.27f, 1.0f));
  // The rest of the panel is still drawn in this frame after CloseMenu returns, so the menu object
  // has to stay usable until then.
  if (ImGui::Button(close.c_str())) m.CloseMenu();
  ImGui::PopStyleColor();
  ImGui::Separator();
}

void InterfaceSection(DebugDevMenu& m) {
  if (!Section("Dev.Interface", "interface", true)) return;
  struct Row {
    const char* key;
    const char* id;
    DevMenuInterfacePart part;
    bool value;
  };
  const Row rows[] = {
      {"Dev.NearMiss", "nearmiss", DevMenuInterfacePart::NearMiss, m.NearMissToggle},
      {"Dev.ProgressBar", "progress", DevMenuInterfacePart::ProgressBar, m.ProgressBarToggle},
      {"Dev.HomeButton", "home", DevMenuInterfacePart::HomeButton, m.HomeButtonToggle},
      {"Dev.RestartButton", "restart", DevMenuInterfacePart::RestartButton, m.RestartButtonToggle}};
  if (!ImGui::BeginTable("##interface", 2)) return;
  for (const Row& r : rows) {
    // No rows are started by hand: moving past the second column begins a new row, so the four
    // boxes form two rows of two.
    ImGui::TableNextColumn();
    // The checkbox works on a copy. The menu's own flag is left to SetInterfacePart, which is
    // called only when the box is clicked.
    bool v = r.value;
    if (ImGui::Checkbox(Id(T(r.key), r.id).c_str(), &v)) m.SetInterfacePart(r.part, v);
  }
  ImGui::EndTable();
}

void CameraSection(DebugDevMenu& m) {
  if (!Section("Dev.Camera", "camera", true)) return;
  if (!BeginSliderTable("##camera")) return;
  float v = 0.0f;
  const SliderElement* pos[3] = {&m.PosSliderX, &m.PosSliderY, &m.PosSliderZ};
  const SliderElement* rot[3] = {&m.RotSliderX, &m.RotSliderY, &m.RotSliderZ};
  const char* posKeys[3] = {"Dev.PosX", "Dev.PosY", "Dev.PosZ"};
  const char* rotKeys[3] = {"Dev.RotX", "Dev.RotY", "Dev.RotZ"};
  const char* posIds[3] = {"posx", "posy", "posz"};
  const char* rotIds[3] = {"rotx", "roty", "rotz"};
  // The index a is the axis passed to the setter (0 for x, 1 for y, 2 for z), so the sliders, text
  // keys and ids must all keep that order.
  for (int a = 0; a < 3; ++a)
    if (SliderRow(posIds[a], T(posKeys[a]), *pos[a], &v)) m.SetCameraPosition(a, v);
  for (int a = 0; a < 3; ++a)
    if (SliderRow(rotIds[a], T(rotKeys[a]), *rot[a], &v)) m.SetCameraRotation(a, v);
  if (SliderRow("fov", T("Dev.FOV"), m.SldierFOV, &v)) m.SetFieldOfView(v);
  ImGui::EndTable();
}

void TimeSection(DebugDevMenu& m) {
  if (!Section("Dev.Time", "time", true)) return;
  if (!BeginSliderTable("##time")) return;
  float v = 0.0f;
  if (SliderRow("timescale", T("Dev.TimeScale"), m.TimeScaleSlider, &v)) m.SetTimeScale(v);
  ImGui::EndTable();
}

void CohortAndLevelSection(DebugDevMenu& m) {
  if (!Section("Dev.Cohort", "cohort", true)) return;
  if (ImGui::ArrowButton("##cohortback", ImGuiDir_Left)) m.PreviousCohort();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(m.ABTestNameText.c_str());
  ImGui::SameLine();
  if (ImGui::ArrowButton("##cohortnext", ImGuiDir_Right)) m.NextCohort();
  ImGui::SameLine();
  // This button and the level's share the visible text "Dev.Apply". The hidden ids "cohortapply"
  // and "levelapply" keep them apart; with equal ids ImGui would take them for one item.
  if (ImGui::Button(Id(T("Dev.Apply"), "cohortapply").c_str())) m.ApplyCohort();

  ImGui::Spacing();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(T("Dev.LevelSection").c_str());
  ImGui::SameLine();
  if (ImGui::ArrowButton("##levelback", ImGuiDir_Left)) m.PreviousLevel();
  ImGui::SameLine();
  ImGui::TextUnformatted(m.LevelNameText.c_str());
  ImGui::SameLine();
  if (ImGui::ArrowButton("##levelnext", ImGuiDir_Right)) m.NextLevel();
  ImGui::SameLine();
  if (ImGui::Button(Id(T("Dev.Skip"), "skip").c_str())) m.SkipLevel();
  ImGui::SameLine();
  if (ImGui::Button(Id(T("Dev.Apply"), "levelapply").c_str())) m.ApplyLevel();
}

void CharactersSection(DebugDevMenu& m) {
  if (!Section("Dev.Characters", "characters", true)) return;
  bool jiggle = m.JiggleToggle;
  if (ImGui::Checkbox(Id(T("Dev.Jiggle"), "jiggle").c_str(), &jiggle)) m.SetJiggle(jiggle);
  // Starts the second checkbox half of the available width in from the window's left edge: 400 for
  // a width of 800.
  ImGui::SameLine(ImGui::GetContentRegionAvail().x * 0.5f);
  bool show = m.ShowCharacterToggle;
  if (ImGui::Checkbox(Id(T("Dev.ShowCharacters"), "showchars").c_str(), &show))
    m.SetShowCharacters(show);
  // The checkboxes are already done here, so a table that is not begun leaves out only the slider.
  if (!BeginSliderTable("##characters")) return;
  float v = 0.0f;
  if (SliderRow("maxbend", T("Dev.MaxBend"), m.MaxBendSlider, &v)) m.SetMaxBend(v);
  ImGui::EndTable();
}

// Text goes round in a loop: a swatch's hexText fills the edit buffer while nobody is typing, and
// the finished buffer goes back through SetSwatchHex. The next frame shows hexText again, whatever
// the setter made of the input.
void ColoursSection(DebugDevMenu& m) {
  if (!Section("Dev.Colours", "colours", true)) return;
  ViewState& state = State();
  if (!ImGui::BeginTable("##swatches", 3, ImGuiTableFlags_SizingFixedFit)) return;
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("hex", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("swatch", ImGuiTableColumnFlags_WidthFixed);
  const float swatch = ImGui::GetFrameHeight() * 2.2f;
  for (int i = 0; i < kDevMenuSwatchCount; ++i) {
    // The same index picks the enum value, the colour picker element, the edit buffer and the
    // editing flag, so the enum's order must be that of ColorPickers.
    const auto s = static_cast<DevMenuSwatch>(i);
    ColorPickerElement& e = m.ColorPickers[static_cast<size_t>(i)];
    // Every row uses the same "##hex" and "##swatch" labels; the pushed index makes their ids
    // differ. It needs the matching PopID at the end of the row.
    ImGui::PushID(i);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(T(DevMenuSwatchLabelKey(s)).c_str());
    ImGui::TableNextColumn();
    std::array<char, 16>& buf = state.hex[static_cast<size_t>(i)];
    // Refilled from the swatch unless the developer is typing in it.
    if (!state.editing[static_cast<size_t>(i)]) {
      // Copies at most 15 characters. strncpy writes no terminator when the source is that long or
      // longer, so the last byte is set separately.
      std::strncpy(buf.data(), e.hexText.c_str(), buf.size() - 1);
      buf.back() = '\0';
    }
    ImGui::SetNextItemWidth(-FLT_MIN);
    const bool entered = ImGui::InputText("##hex", buf.data(), buf.size(),
                                          ImGuiInputTextFlags_CallbackCharFilter |
                                              ImGuiInputTextFlags_EnterReturnsTrue |
                                              ImGuiInputTextFlags_AutoSelectAll,
                                          HexFilter);
    // Must come straight after the field, as it asks about the last item. Once this is true, the
    // next frame leaves the buffer alone; otherwise each typed character would be overwritten by
    // the swatch's text.
    state.editing[static_cast<size_t>(i)] = ImGui::IsItemActive();
    // Enter hands the text over, and so does leaving the field after a change, for instance by
    // tapping elsewhere. Leaving it unchanged does not call the setter.
    if (entered || ImGui::IsItemDeactivatedAfterEdit()) m.SetSwatchHex(s, buf.data());
    ImGui::TableNextColumn();
    if (ImGui::ColorButton("##swatch", Im(e.ShownColor()), ImGuiColorEditFlags_NoAlpha,
                           ImVec2(swatch, ImGui::GetFrameHeight())))
      m.OpenColorPicker(s);
    ImGui::PopID();
  }
  ImGui::EndTable();
}

void PresetsSection(DebugDevMenu& m) {
  if (!Section("Dev.Presets", "presets", true)) return;
  // Comes before the list is first read below.
  m.EnsurePresets();
  const eng::vec2 pointer = m.world().input().pointer_position();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::GetWindowContentRegionMax().x;
  if (m.Presets.Presets.empty()) ImGui::TextDisabled("%s", T("Dev.NoPresets").c_str());
  // The size is read again on each turn, because the pointer calls in the loop work on the same
  // menu that owns the list.
  for (int i = 0; i < static_cast<int>(m.Presets.Presets.size()); ++i) {
    const std::string label = DebugDevMenu::PresetLabel(i);
    const float w = ImGui::CalcTextSize(label.c_str()).x + style.FramePadding.x * 2.0f;
    if (i > 0) {
      // The cursor is first put beside the previous button, to see where this one would begin. At
      // 520, a button 100 wide would end at 620; if the content ends at 600, NewLine moves it to
      // the next line.
      ImGui::SameLine();
      if (ImGui::GetCursorPosX() + w > right) ImGui::NewLine();
    }
    // Kept in a local so that the colour push and pop around the button are decided by one and the
    // same value.
    const bool deletable = m.Presets.Presets[static_cast<size_t>(i)].CanDeletePreset;
    if (deletable) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.16f, 0.55f, 0.45f, 1.0f));
    const bool clicked = ImGui::Button((label + "##preset" + std::to_string(i)).c_str());
    if (deletable) ImGui::PopStyleColor();
    // Turns ImGui's item states into a press, move and release sequence for the menu. In the frame
    // of the press both PresetPointerDown and PresetPointerMove run, in that order.
    if (ImGui::IsItemActivated()) m.PresetPointerDown(i, pointer);
    if (ImGui::IsItemActive()) m.PresetPointerMove(pointer);
    // A click counts only if the finger is lifted over the button. Let go elsewhere, the menu
    // still hears of the release, but with -1 in place of the preset's index.
    if (ImGui::IsItemDeactivated()) m.PresetPointerUp(clicked ? i : -1);
  }
  // The bar shows the elapsed part of the hold: a timer at a quarter of cDeletePresetTime fills a
  // quarter of it. It is drawn only while a deletion is possible and a preset index is set.
  if (m._canDeletePreset && m._presetDeletingIndex >= 0)
    ImGui::ProgressBar(m._deletePresetTimer / DebugDevMenu::cDeletePresetTime, ImVec2(-FLT_MIN, 0),
                       T("Dev.HoldToDelete").c_str());
  if (ImGui::Button(Id(T("Dev.SavePreset"), "savepreset").c_str())) m.SavePreset();
}

void OtherSection(DebugDevMenu& m) {
  if (!Section("Dev.Other", "other", true)) return;
  bool v = m.TrackThumbToggle;
  if (ImGui::Checkbox(Id(T("Dev.ThumbTracking"), "thumb").c_str(), &v)) m.SetThumbTracking(v);
  // The scratch copy is loaded afresh before each checkbox; otherwise the box would show the
  // previous setting.
  v = m.AutoLoadLastPresetToggle;
  if (ImGui::Checkbox(Id(T("Dev.AutoLoad"), "autoload").c_str(), &v)) m.SetAutoLoadLastPreset(v);
  v = m.HideMenuButtonImageToggle;
  if (ImGui::Checkbox(Id(T("Dev.HideButtonImage"), "hideimage").c_str(), &v))
    m.SetHideMenuButtonImage(v);
  if (!BeginSliderTable("##other")) return;
  float f = 0.0f;
  if (SliderRow("scale", T("Dev.CanvasScale"), m.ScaleSlider, &f)) m.SetScale(f);
  ImGui::EndTable();
}

void LevelSettingsSection(DebugDevMenu& m) {
  DevMenuGameSettings* g = m.GameSettings.get();
  // Without game settings not even the header is drawn, since the test stops before Section.
  // Unlike the sections above, this one starts closed.
  if (!g || !Section("Dev.LevelSettings", "levelsettings", false)) return;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(g->LevelText().c_str());
  ImGui::SameLine();
  if (ImGui::ArrowButton("##settingsdown", ImGuiDir_Down)) g->LevelDown();
  ImGui::SameLine();
  if (ImGui::ArrowButton("##settingsup", ImGuiDir_Up)) g->LevelUp();
  struct Row {
    std::string text;
    const char* id;
    const SliderElement* slider;
    void (DevMenuGameSettings::*set)(int);
  };
  // Built after the arrows have been handled, so the texts are read once LevelDown or LevelUp has
  // run. The slider pointers lead into the settings object and are used only within this call.
  const Row rows[] = {
      {g->InfantryTypeText(), "infantry", &g->InfantryTypeSlider,
       &DevMenuGameSettings::SetInfantryType},
      {g->ArcherTypeText(), "archer", &g->ArcherTypeSlider, &DevMenuGameSettings::SetArcherType},
      {g->VisualTypeText(), "visual", &g->VisualTypeSlider, &DevMenuGameSettings::SetVisualType}};
  for (const Row& r : rows) {
    ImGui::TextUnformatted(r.text.c_str());
    // Adding a half rounds to the nearest whole number: 1.9999 becomes 2, where a bare cast would
    // give 1. This holds for values of zero and above.
    int value = static_cast<int>(r.slider->value + 0.5f);
    ImGui::SetNextItemWidth(-FLT_MIN);
    // The slider edits the local number; on a change it is passed to the row's own setter through
    // the member pointer.
    if (ImGui::SliderInt((std::string("##") + r.id).c_str(), &value,
                         static_cast<int>(r.slider->minValue),
                         static_cast<int>(r.slider->maxValue)))
      (g->*r.set)(value);
  }
  if (ImGui::Button(Id(T("Dev.Reload"), "reload").c_str())) g->Reload();
}

void DataSection(DebugDevMenu& m) {
  if (!Section("Dev.Data", "data", false)) return;
  ViewState& state = State();
  if (ImGui::Button(Id(T("Dev.ResetGameData"), "resetgame").c_str())) {
    // Both buttons open the same popup, so the choice is stored first for the question and the Yes
    // button to read.
    state.confirmAll = false;
    ImGui::OpenPopup("##sure");
  }
  ImGui::SameLine();
  if (ImGui::Button(Id(T("Dev.ResetAllData"), "resetall").c_str())) {
    state.confirmAll = true;
    ImGui::OpenPopup("##sure");
  }
  // The popup is looked up by its id within the current id stack, so this must stay at the same
  // level as the OpenPopup calls. EndPopup belongs only to the case where this returns true.
  if (ImGui::BeginPopupModal("##sure", nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
    ImGui::TextUnformatted(T(state.confirmAll ? "Dev.ResetAllData" : "Dev.ResetGameData").c_str());
    ImGui::TextUnformatted(T("Dev.Sure").c_str());
    if (ImGui::Button(Id(T("Dev.Yes"), "yes").c_str())) {
      // This only marks the popup for closing; the code below still has to reach EndPopup after
      // the reset has run.
      ImGui::CloseCurrentPopup();
      if (state.confirmAll)
        m.ResetAllData();
      else
        m.ResetGameData();
    }
    ImGui::SameLine();
    if (ImGui::Button(Id(T("Dev.No"), "no").c_str())) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
}

void Picker(DebugDevMenu& m) {
  const ImGuiIO& io = ImGui::GetIO();
  // The shorter side decides, so the picker fits in portrait and landscape: on 1080 by 1920 it is
  // about 929 wide. The height of 0 set below lets the window fit its contents.
  const float side = std::min(io.DisplaySize.x, io.DisplaySize.y) * 0.86f;
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(side, 0.0f), ImGuiCond_Always);
  // Asked for every frame, so the picker stays in front of the panel, which is itself barred from
  // coming forward on focus.
  ImGui::SetNextWindowFocus();
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.09f, 0.11f, 0.24f, 0.97f));
  // End must be called whatever Begin returns, so it stands outside this block, unlike EndTable
  // and EndPopup.
  if (ImGui::Begin("##colorpicker", nullptr, flags)) {
    const auto target = static_cast<DevMenuSwatch>(m.ColorPickerTarget);
    ImGui::TextUnformatted(DevText("Dev.Picker", T(DevMenuSwatchLabelKey(target))).c_str());
    // ImGui edits a plain array of four floats; the menu's colour is replaced only in a frame
    // where the picker reports a change.
    float c[4] = {m.ColorPickerColor.r, m.ColorPickerColor.g, m.ColorPickerColor.b,
                  m.ColorPickerColor.a};
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (ImGui::ColorPicker4("##picker", c,
                            ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_NoSidePreview |
                                ImGuiColorEditFlags_DisplayHex))
      m.ColorPickerColor = eng::Color(c[0], c[1], c[2], c[3]);
    const float swatch = ImGui::GetFrameHeight() * 1.6f;
    const float right = ImGui::GetWindowContentRegionMax().x;
    const std::vector<SerializableColor>& presets = m.Settings.ColorPickerPresets;
    for (size_t i = 0; i < presets.size(); ++i) {
      if (i > 0) {
        ImGui::SameLine();
        if (ImGui::GetCursorPosX() + swatch > right) ImGui::NewLine();
      }
      ImGui::PushID(static_cast<int>(i));
      // Tapping a stored colour only loads it into the picker. Handing it to the swatch still
      // takes the Select button.
      if (ImGui::ColorButton("##pickerpreset", Im(presets[i].ToColor()),
                             ImGuiColorEditFlags_AlphaPreviewHalf, ImVec2(swatch, swatch)))
        m.ColorPickerColor = presets[i].ToColor();
      ImGui::PopID();
    }
    // Stands after the loop because the loop walks a reference to the menu's own preset list,
    // which must not change while it is being read.
    if (ImGui::Button(Id(T("Dev.AddPreset"), "addpreset").c_str())) m.AddColorPickerPreset();
    ImGui::SameLine();
    if (ImGui::Button(Id(T("Dev.Select"), "select").c_str())) m.SelectPickedColor();
    ImGui::SameLine();
    if (ImGui::Button(Id(T("Dev.Close"), "pickerclose").c_str())) m.CloseColorPicker();
    // Measured between Begin and End, where the current window is the picker. The height follows
    // the contents, so the rectangle is stored again each time the picker is drawn.
    m.ColorPickerBackPanel = WindowRectUp();
  }
  ImGui::End();
  ImGui::PopStyleColor();
}

void Panel(DebugDevMenu& m) {
  const float h = ImGui::GetIO().DisplaySize.y;
  const eng::Rect r = m.PanelScreenRect();
  // The menu's rectangle has y upwards, so its upper edge gives ImGui's top: with a display 1920
  // high and a rectangle from 300 to 1500, the window starts at 420 and is 1200 high. Setting it
  // every frame makes the menu's rectangle decide, which is how dragging the handle can take
  // effect.
  ImGui::SetNextWindowPos(ImVec2(r.min.x, h - r.max.y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()), ImGuiCond_Always);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (ImGui::Begin("##devmenu", nullptr, flags)) {
    // The header is outside the scrolling child, so its buttons stay in reach wherever the list is
    // scrolled.
    Header(m);
    if (ImGui::BeginChild("##sections")) {
      InterfaceSection(m);
      CameraSection(m);
      TimeSection(m);
      CohortAndLevelSection(m);
      CharactersSection(m);
      ColoursSection(m);
      PresetsSection(m);
      OtherSection(m);
      LevelSettingsSection(m);
      DataSection(m);
      // Called inside the child, so the scroll offset it changes is that of the list and not of
      // the outer window.
      DragScroll();
    }
    // Like End, this is needed even when BeginChild returns false.
    ImGui::EndChild();
  }
  ImGui::End();
}

}  // namespace

// Sets up two callbacks: one says whether the view is needed and prepares its font, the other
// draws it. Both look up DebugDevMenu::Instance on every call instead of keeping a pointer, so a
// menu that is gone or no longer live is simply skipped.
void InstallDevMenuView(eng::DevUi& ui) {
  // The callback holds a reference to the very object it is stored in, so that DevUi must not be
  // copied or moved away while the callback is in use.
  ui.wanted = [&ui] {
    DebugDevMenu* m = DebugDevMenu::Instance.get();
    if (!m || !m->is_live() || !m->ViewWanted()) return false;
    std::string language;
    const std::string& text = GlyphText(&language);
    // The size follows the canvas scale, 36 units at a scale of 1.5 giving 54 pixels, and the text
    // and face follow the language. Passing all three on each call lets a change of either reach
    // the font without a separate signal.
    ui.set_font({kFontUnits * m->CanvasScale(), text, CjkFace(language)});
    return true;
  };
  ui.add_panel([] {
    DebugDevMenu* m = DebugDevMenu::Instance.get();
    if (!m || !m->is_live()) return;
    // The panel and the picker are tested separately, so an open picker is drawn even when the
    // panel is not shown.
    if (m->PanelShown()) Panel(*m);
    if (m->ColorPickerOpen) Picker(*m);
  });
}
