// The developer menu: an overlay for tuning and inspecting the game on the device. It switches
// parts of the race's interface on and off, moves the race camera, changes the time scale, picks a
// test cohort or a level, hides the runners and tunes their bend, edits the scene's colours with
// swatches and stores colour presets, and resets stored data. It is hidden until the hidden area
// in the top-left corner (DevMenuTimerButton) is held for ten seconds, which shows its button for
// good; the desktop's F1 key opens and closes it too.
//
// This component is the menu's model and its handlers; it draws nothing itself. The panel that
// shows it is an immediate-mode view that only native builds link (game/devtools/view): it reads
// the control values here and calls the handlers. The panel's rectangle is DevMenuPanel, a
// rectangle in the menu's canvas, so the window settings, the scale slider and the pointer test
// all work on the canvas's units whether or not a view is linked.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/devtools/DevMenuControls.h"
#include "game/devtools/DevMenuRecords.h"

namespace eng {
class Camera;
class Renderer;
}  // namespace eng

class DevMenuGameSettings;

// The twelve colour swatches, in the panel's order.
enum class DevMenuSwatch : int {
  Fog,
  Sky1,
  Sky2,
  Sky3,
  WaterSurface,
  WaterFoam,
  TrackDiffuse,
  TrackMain,
  TrackSpecular,
  ObstacleDiffuse,
  ObstacleMain,
  ObstacleSpecular,
};
inline constexpr int kDevMenuSwatchCount = 12;
// The label's localization key ("Dev.Fog", ...).
const char* DevMenuSwatchLabelKey(DevMenuSwatch swatch);

// The interface parts the menu shows and hides.
enum class DevMenuInterfacePart : int { NearMiss, ProgressBar, HomeButton, RestartButton };

class DebugDevMenu : public eng::Component {
  ENG_COMPONENT(DebugDevMenu)
 public:
  static inline eng::Ref<DebugDevMenu> Instance;

  // Deletion of a saved preset: held this long (unscaled seconds), cancelled by a drag this far
  // (pixels) from the press.
  static constexpr float cDeletePresetTime = 3.0f;
  static constexpr float cCancelPresetDeleteThreshold = 40.0f;
  // Neither side of the panel is resized below this, in canvas units.
  static constexpr float kMinWindowSide = 300.0f;

  // True when the pointer is over the shown menu button, the shown colour picker or the open
  // panel: the race controller takes no such touch as a start.
  static bool IsPointerInsideDevMenu();
  // The next DebugDevMenu to start opens itself (the --dev-menu option, for screenshots).
  static void OpenAtStart(bool open);

  // ---- Scene data -----------------------------------------------------------------------------
  // The panel's rectangle in the menu canvas; the view draws the window over it.
  eng::Ref<eng::RectTransform> DevMenuPanel;
  eng::Ref<eng::Button> DevMenuButton;
  // The menu canvas, whose match value the scale slider sets.
  eng::Ref<eng::Canvas> Scaler;
  eng::Ref<eng::RectTransform> ThumbTrackingImage;
  // What the interface toggles show and hide (any may be missing).
  eng::Ref<eng::Object> NearMissText;
  eng::Ref<eng::Object> ProgressBar;
  eng::Ref<eng::Object> HomeButton;
  eng::Ref<eng::Object> RestartButton;
  // The race camera: its position (the camera itself), its rotator, and the camera.
  eng::Ref<eng::Object> PositionCamera;
  eng::Ref<eng::Object> RotatorCamera;
  eng::Ref<eng::Camera> MainCamera;
  // The main camera's culling masks while the runners are shown and hidden.
  int VisibleCharactersMask = -1;
  int InvisibleCharactersMask = -1;
  // The shared materials the swatches edit (names in content/materials) and the renderers of the
  // optional moon and lava skies and of the water.
  std::string SkyMaterial;
  std::string TrackMaterial;
  std::string ObstacleMaterial1;
  std::string ObstacleMaterial2;
  eng::Ref<eng::Renderer> MoonSky;
  eng::Ref<eng::Renderer> LavaSky;
  eng::Ref<eng::Renderer> WaterRenderer;
  // The shipped presets: a JSON text of DevMenuPresets under content/.
  std::string DefaultPresetsTextAsset;
  eng::Ref<DevMenuGameSettings> GameSettings;

  void fields(eng::FieldVisitor& v) override;

  // ---- State ----------------------------------------------------------------------------------
  DevMenuSettings Settings;
  bool IsDevMenuOpened = false;
  // Scale (true) or move (false): what dragging the window's handle does.
  bool RescaleMode = true;

  // The controls' values, as the panel shows them.
  bool NearMissToggle = true;
  bool ProgressBarToggle = true;
  bool HomeButtonToggle = true;
  bool RestartButtonToggle = true;
  SliderElement PosSliderX{-15.0f, 15.0f, 0.0f};
  SliderElement PosSliderY{-5.0f, 25.0f, 6.0f};
  SliderElement PosSliderZ{-40.0f, 10.0f, -9.0f};
  SliderElement RotSliderX{-180.0f, 180.0f, 20.0f};
  SliderElement RotSliderY{-180.0f, 180.0f, 0.0f};
  SliderElement RotSliderZ{-180.0f, 180.0f, 0.0f};
  SliderElement SldierFOV{0.3f, 2.5f, 1.0f};
  SliderElement TimeScaleSlider{0.0f, 2.0f, 1.0f};
  bool JiggleToggle = true;
  bool ShowCharacterToggle = true;
  SliderElement MaxBendSlider{0.0f, 2.0f, 0.7f};
  std::array<ColorPickerElement, kDevMenuSwatchCount> ColorPickers;
  bool MoonSkyEnabled = false;
  bool LavaSkyEnabled = false;
  bool TrackThumbToggle = false;
  bool AutoLoadLastPresetToggle = false;
  bool HideMenuButtonImageToggle = false;
  SliderElement ScaleSlider{0.0f, 1.0f, 0.0f};
  // "Level " and the cycled level; the cohort's name.
  std::string LevelNameText;
  std::string ABTestNameText;
  int currentID = 0;
  int startCahort = 0;
  int countCahorts = 0;
  // The shared colour picker: open for one swatch, at a colour.
  bool ColorPickerOpen = false;
  int ColorPickerTarget = 0;
  eng::Color ColorPickerColor = eng::Color::white();
  // The picker's back panel in screen pixels (y up), written by the view while it shows.
  eng::Rect ColorPickerBackPanel;
  // The presets, once the panel first needed them.
  DevMenuPresets Presets;
  bool PresetsLoaded = false;
  // A preset button held down: which, since when, whether it may still be deleted.
  float _deletePresetTimer = 0.0f;
  bool _canDeletePreset = false;
  int _presetDeletingIndex = -1;

  // The view shows the panel (open, and past the opening's two frames).
  bool PanelShown() const;
  // The view runs at all: the panel or the picker shows.
  bool ViewWanted() const;
  // The menu canvas's pixels per unit.
  float CanvasScale() const;

  // ---- Opening --------------------------------------------------------------------------------
  void ToggleMenu();
  void OpenMenu();
  void CloseMenu();
  // The hidden area was held long enough: the button for good, and the menu open.
  void RevealMenu();
  bool MenuButtonShown() const;

  // ---- Controls -------------------------------------------------------------------------------
  void SetInterfacePart(DevMenuInterfacePart part, bool shown);
  void SetCameraPosition(int axis, float value);
  void SetCameraRotation(int axis, float value);
  void SetFieldOfView(float multiplier);
  void SetTimeScale(float value);
  void PreviousLevel();
  void NextLevel();
  void SkipLevel();
  void ApplyLevel();
  void PreviousCohort();
  void NextCohort();
  void ApplyCohort();
  void SetJiggle(bool on);
  void SetShowCharacters(bool on);
  void SetMaxBend(float value);
  void SetThumbTracking(bool on);
  void SetAutoLoadLastPreset(bool on);
  void SetHideMenuButtonImage(bool on);
  void SetScale(float match);

  // ---- Colours --------------------------------------------------------------------------------
  // A swatch takes a colour: the scene follows at once and the state becomes the last preset.
  void SetSwatchColor(DevMenuSwatch swatch, const eng::Color& c);
  // The swatch's hex field was edited; false when the text is no colour.
  bool SetSwatchHex(DevMenuSwatch swatch, const std::string& text);
  void OpenColorPicker(DevMenuSwatch swatch);
  // The picker's select: its colour into the swatch, and the picker closes.
  void SelectPickedColor();
  void CloseColorPicker();
  // The picker's add-preset: its colour joins ColorPickerPresets (stored).
  void AddColorPickerPreset();
  // The swatches from the scene's materials, fog and skies.
  void ReadCurrentColors();
  // The swatches and sky flags as a preset.
  DevMenuPresetElement CurrentPreset() const;

  // ---- Presets --------------------------------------------------------------------------------
  void EnsurePresets();
  void ApplyPreset(int index);
  void ApplyPreset(const DevMenuPresetElement& preset);
  void SavePreset();
  void DeletePreset(int index);
  // A preset button's press, the pointer moving while it is held, and its release (a click
  // applies the preset unless it was deleted or dragged away).
  void PresetPointerDown(int index, eng::vec2 pointer);
  void PresetPointerMove(eng::vec2 pointer);
  void PresetPointerUp(int index);
  // "Preset 1", "Preset 2", ... (counted from 1).
  static std::string PresetLabel(int index);

  // ---- Window ---------------------------------------------------------------------------------
  // The handle dragged by `pixels` (y up): resizes or moves the panel. Letting the handle go
  // stores the window.
  void DragWindowHandle(eng::vec2 pixels);
  void EndWindowDrag();
  void SetFullScreen();
  bool IsFullScreen() const;
  // The panel in screen pixels (y up).
  eng::Rect PanelScreenRect() const;

  // ---- Data -----------------------------------------------------------------------------------
  // Everything but the menu's settings, presets and last preset is deleted; the game starts over.
  void ResetGameData();
  // Everything is deleted; the game starts over.
  void ResetAllData();

  void SaveSettings();

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_destroy() override;

 private:
  eng::Routine OpenRoutine();
  eng::Routine AutoLoadRoutine();
  void ShowMenuButton(bool shown);
  void ApplyButtonImage();
  void RestoreWindow();
  void ReadInterface();
  void ReadCamera();
  void ReadCharacters();
  void ReadOther();
  void ShowLevelName();
  void ShowCohortName();
  void ApplySwatchToScene(DevMenuSwatch swatch);
  void SaveLastPreset();
  void StorePresets();
  void UpdateThumbTracking();
  void UpdatePresetDeletion();
  std::string DefaultPresetsText(std::string* source) const;

  bool panelShown_ = false;
  bool presetDragged_ = false;
  // The runners' renderers the show-character toggle switched off, to switch on again.
  std::vector<eng::Ref<eng::Renderer>> hiddenRenderers_;
  eng::vec2 presetPressPoint_{0.0f};
  eng::RoutineHandle openRoutine_;
};
