// The developer menu's handlers (see DebugDevMenu.h).
#include "game/devtools/DebugDevMenu.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/camera/CameraSetterManager.h"
#include "game/devtools/DevMenuGameSettings.h"
#include "game/difficulty/ABTests.h"
#include "game/race/GameManager.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"

namespace keys = StoredKeys;

namespace {

// The start-up scene: a reset starts the game over from it, so the first-launch defaults are
// written again before the next race.
constexpr int kLoadingScene = 0;
// ApplyLevel and ApplyCohort both load this scene, so a new level or cohort choice takes effect in
// a freshly built race instead of the running one.
constexpr int kGameScene = 1;

// Set by OpenAtStart and used up by on_start. It lives outside the class so that it can be set
// before a menu exists and survives until the next one starts.
bool g_openAtStart = false;

// Takes null, so callers can pass optional scene references straight in and a part that is not
// there is passed over.
void SetShown(eng::Object* o, bool shown) {
  if (o) o->set_active(shown);
}

// The shared pointer keeps the material alive while a caller reads or edits it; an empty name
// gives null, which the callers test for.
std::shared_ptr<eng::Material> MaterialNamed(const std::string& name) {
  return name.empty() ? nullptr : eng::materials().get(name);
}

eng::Material* RendererMaterial(eng::Renderer* r) { return r ? r->shared_material(0) : nullptr; }

bool RendererShown(eng::Renderer* r) { return r && r->is_live(); }

// Angles in [0, 360) as the sliders show them, in (-180, 180].
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// The toon look's main colour, as the renderer reads it: "_ColorMain", else "_Color".
eng::Color MainColorOf(const eng::Material& m) {
  if (m.has_color("_ColorMain")) return m.get_color("_ColorMain");
  return m.has_color("_Color") ? m.get_color("_Color") : eng::Color::white();
}

// The colour a swatch shows for a material's property: what the renderer draws with when the
// material names none (the mid colour is made from the main one, no specular band is clear).
eng::Color ToonColor(const eng::Material& m, const char* prop) {
  // Wrapped in a view so that the comparisons below go by text; comparing the raw pointers would
  // go by address.
  const std::string_view p = prop;
  if (p == "_ColorMain") return MainColorOf(m);
  if (m.has_color(prop)) return m.get_color(prop);
  if (p == "_MidColor") {
    const eng::Color main = MainColorOf(m);
    // Darkens the main colour a little less in blue than in red and green, and makes it opaque
    // whatever the main alpha is: (1.0, 0.5, 0.5) gives (0.72, 0.36, 0.4).
    return eng::Color(main.r * 0.72f, main.g * 0.72f, main.b * 0.8f, 1.0f);
  }
  return eng::Color::clear();
}

// Indexed by the swatch's enum value, so the order here must stay that of the enum.
// ReadCurrentColors counts on the same order with bare numbers: 0 is fog, 1 to 3 sky, 4 and 5
// water, 6 to 8 track, 9 to 11 obstacle.
const char* const kSwatchKeys[kDevMenuSwatchCount] = {"Dev.Fog",           "Dev.Sky1",
                                                      "Dev.Sky2",          "Dev.Sky3",
                                                      "Dev.WaterSurface",  "Dev.WaterFoam",
                                                      "Dev.TrackDiffuse",  "Dev.TrackMain",
                                                      "Dev.TrackSpecular", "Dev.ObstacleDiffuse",
                                                      "Dev.ObstacleMain",  "Dev.ObstacleSpecular"};

// The toon property each track and obstacle swatch edits.
const char* ToonProperty(DevMenuSwatch s) {
  switch (s) {
    case DevMenuSwatch::TrackDiffuse:
    case DevMenuSwatch::ObstacleDiffuse: return "_ColorMain";
    case DevMenuSwatch::TrackMain:
    case DevMenuSwatch::ObstacleMain: return "_MidColor";
    // Meant for the two specular swatches. Fog, sky and water swatches would land here too, so
    // callers pass track and obstacle swatches only.
    default: return "_SpecColor";
  }
}

DevMenuSwatch Swatch(int i) { return static_cast<DevMenuSwatch>(i); }

}  // namespace

// The enum value indexes the table unchecked, so it must be a real swatch and not the count.
const char* DevMenuSwatchLabelKey(DevMenuSwatch swatch) {
  return kSwatchKeys[static_cast<int>(swatch)];
}

// Hands the scene references, masks and material names to the visitor. The state of the controls
// is left out: it is read back from the scene and the prefs while the game runs.
void DebugDevMenu::fields(eng::FieldVisitor& v) {
  v.field("DevMenuPanel", DevMenuPanel);
  v.field("DevMenuButton", DevMenuButton);
  v.field("Scaler", Scaler);
  v.field("ThumbTrackingImage", ThumbTrackingImage);
  v.field("NearMissText", NearMissText);
  v.field("ProgressBar", ProgressBar);
  v.field("HomeButton", HomeButton);
  v.field("RestartButton", RestartButton);
  v.field("PositionCamera", PositionCamera);
  v.field("RotatorCamera", RotatorCamera);
  v.field("MainCamera", MainCamera);
  v.field("VisibleCharactersMask", VisibleCharactersMask);
  v.field("InvisibleCharactersMask", InvisibleCharactersMask);
  v.field("SkyMaterial", SkyMaterial);
  v.field("TrackMaterial", TrackMaterial);
  v.field("ObstacleMaterial1", ObstacleMaterial1);
  v.field("ObstacleMaterial2", ObstacleMaterial2);
  v.field("MoonSky", MoonSky);
  v.field("LavaSky", LavaSky);
  v.field("WaterRenderer", WaterRenderer);
  v.field("DefaultPresetsTextAsset", DefaultPresetsTextAsset);
  v.field("GameSettings", GameSettings);
}

// ---- Class-level -------------------------------------------------------------------------------

bool DebugDevMenu::IsPointerInsideDevMenu() {
  // Answers without needing a menu: with no instance, or one that is not live, no point counts as
  // inside.
  const DebugDevMenu* menu = Instance.get();
  if (!menu || !menu->is_live()) return false;
  const eng::vec2 p = menu->world().input().pointer_position();
  // A true answer also proves that DevMenuButton is set, which the dereference below relies on.
  if (menu->MenuButtonShown())
    if (const eng::RectTransform* r = menu->DevMenuButton->rect_transform();
        r && eng::rect_contains_screen_point(r, p))
      return true;
  if (menu->ColorPickerOpen && menu->ColorPickerBackPanel.contains(p)) return true;
  // Tests the opened flag and not PanelShown, so the panel's area already counts during the frames
  // in which OpenRoutine still keeps it hidden.
  return menu->IsDevMenuOpened && menu->PanelScreenRect().contains(p);
}

// Only leaves a note for the next menu that starts; a menu already running is not opened by this.
void DebugDevMenu::OpenAtStart(bool open) { g_openAtStart = open; }

// ---- Life --------------------------------------------------------------------------------------

void DebugDevMenu::on_create() {
  Instance = this;
  // Loaded here and not in on_start, because the button's visibility is needed on the next line
  // and on_start then copies the window and the toggles out of Settings.
  Settings = LoadDevMenuSettings(Prefs());
  ShowMenuButton(Settings.DevMenuButtonShown);
  SetShown(DevMenuPanel ? DevMenuPanel->object() : nullptr, false);
  SetShown(ThumbTrackingImage ? ThumbTrackingImage->object() : nullptr, false);
}

void DebugDevMenu::on_destroy() {
  // Clears the instance only if it is still this one. Should another menu have registered itself
  // before this one goes, an unconditional reset would lose it.
  if (Instance.get() == this) Instance.reset();
}

void DebugDevMenu::on_start() {
  if (eng::Button* button = DevMenuButton.get())
    button->on_click().add_listener([this] { ToggleMenu(); });
  // Holds the highest cohort index, not the number of cohorts: with four cohorts it would be 3.
  // PreviousCohort and NextCohort wrap on that value.
  countCahorts = kCohortCount - 1;
  // Without a cohort manager the menu starts on cohort 0.
  startCahort = currentID = ABTests::ABManager ? ABTests::ABManager->idCahort : 0;
  ShowCohortName();
  ShowLevelName();
  ReadOther();
  RestoreWindow();
  ApplyButtonImage();
  if (Settings.EnableAutoLoadPreset) start_routine(AutoLoadRoutine());
  if (g_openAtStart) {
    // Cleared before opening, so one request opens one menu and later loads of the scene start
    // with it closed.
    g_openAtStart = false;
    // Shows the button even when the stored settings hide it. Settings is not changed, so the next
    // start goes by the stored choice again.
    ShowMenuButton(true);
    OpenMenu();
  }
}

void DebugDevMenu::on_update() {
  const eng::Input& input = world().input();
  // The key works while the menu button is hidden as well, so the menu can be reached without it.
  if (input.key_down(eng::Key::F1)) ToggleMenu();
  UpdatePresetDeletion();
  UpdateThumbTracking();
}

eng::Routine DebugDevMenu::AutoLoadRoutine() {
  // The last preset goes on after this wait, over the colours the scene has by then. If none can
  // be loaded, the scene keeps its own.
  co_await eng::wait_seconds(1.0);
  DevMenuPresetElement last;
  if (LoadDevMenuLastPreset(Prefs(), &last)) ApplyPreset(last);
}

// Narrower than IsDevMenuOpened: it stays false from OpenMenu until OpenRoutine has put the panel
// up.
bool DebugDevMenu::PanelShown() const { return IsDevMenuOpened && panelShown_; }

bool DebugDevMenu::ViewWanted() const { return PanelShown() || ColorPickerOpen; }

// In screen pixels per canvas unit; 1 when there is no canvas. Callers divide by it and replace a
// value of zero or less with 1 themselves.
float DebugDevMenu::CanvasScale() const {
  const eng::Canvas* c = Scaler.get();
  return c ? c->scale_factor() : 1.0f;
}

// ---- Opening -----------------------------------------------------------------------------------

void DebugDevMenu::ToggleMenu() {
  if (IsDevMenuOpened)
    CloseMenu();
  else
    OpenMenu();
}

// Marks the menu as opened at once and leaves the panel to OpenRoutine, frames later. A routine
// still pending from an earlier opening is stopped first, so two never run side by side.
void DebugDevMenu::OpenMenu() {
  IsDevMenuOpened = true;
  panelShown_ = false;
  stop_routine(openRoutine_);
  openRoutine_ = start_routine(OpenRoutine());
}

void DebugDevMenu::CloseMenu() {
  IsDevMenuOpened = false;
  panelShown_ = false;
  // Without this stop, closing within the opening frames would let the pending routine put the
  // panel back up on a closed menu.
  stop_routine(openRoutine_);
  ColorPickerOpen = false;
  // Drops a press held on a preset, as UpdatePresetDeletion goes on running while the menu is
  // closed and would otherwise delete the preset when the time is up.
  _canDeletePreset = false;
  _presetDeletingIndex = -1;
  SetShown(DevMenuPanel ? DevMenuPanel->object() : nullptr, false);
}

eng::Routine DebugDevMenu::OpenRoutine() {
  // Hidden for a frame and shown again, so the panel lays itself out afresh.
  co_await eng::next_frame();
  SetShown(DevMenuPanel ? DevMenuPanel->object() : nullptr, false);
  co_await eng::next_frame();
  SetShown(DevMenuPanel ? DevMenuPanel->object() : nullptr, true);
  // No wait follows, so the readings below are done in the same step and the panel is never
  // reported as shown with controls left over from the last opening.
  panelShown_ = true;
  // The controls are read anew at each opening, because the scene may have changed since the last
  // one.
  ReadCurrentColors();
  ReadCharacters();
  ReadOther();
  ReadCamera();
  ReadInterface();
  ShowLevelName();
  ShowCohortName();
  EnsurePresets();
}

// Stores the button as shown, so it is there at later starts too, unlike the showing done for
// OpenAtStart. A menu that is already open is left alone rather than opened again.
void DebugDevMenu::RevealMenu() {
  Settings.DevMenuButtonShown = true;
  SaveSettings();
  if (!IsDevMenuOpened) {
    ShowMenuButton(true);
    OpenMenu();
  }
}

bool DebugDevMenu::MenuButtonShown() const {
  // Looks at the whole hierarchy: a button under a hidden parent counts as hidden, and its
  // rectangle then catches no pointer.
  return DevMenuButton && DevMenuButton->object()->active_in_hierarchy();
}

void DebugDevMenu::ShowMenuButton(bool shown) {
  SetShown(DevMenuButton ? DevMenuButton->object() : nullptr, shown);
}

void DebugDevMenu::SaveSettings() { keys::SetDevMenuSettingsPref(Prefs(), DevMenuJson(Settings)); }

// ---- Reading the scene into the controls
// ----------------------------------------------------------

void DebugDevMenu::ReadInterface() {
  // Reads the object's own flag, the one SetShown writes, so a hidden parent does not turn the
  // toggle off. A missing object leaves the toggle as it was.
  const auto shown = [](eng::Object* o, bool fallback) { return o ? o->active_self() : fallback; };
  NearMissToggle = shown(NearMissText.get(), NearMissToggle);
  ProgressBarToggle = shown(ProgressBar.get(), ProgressBarToggle);
  HomeButtonToggle = shown(HomeButton.get(), HomeButtonToggle);
  RestartButtonToggle = shown(RestartButton.get(), RestartButtonToggle);
}

void DebugDevMenu::ReadCamera() {
  if (eng::Object* cam = PositionCamera.get()) {
    const eng::vec3 p = cam->local_position();
    PosSliderX.Set(p.x);
    PosSliderY.Set(p.y);
    PosSliderZ.Set(p.z);
    const eng::vec3 e = cam->local_euler_angles();
    // The engine's angles may run up to 360, the slider's run around zero: 350 is shown as -10,
    // while 180 stays 180.
    RotSliderY.Set(Signed(e.y));
    RotSliderZ.Set(Signed(e.z));
  }
  if (eng::Object* rotator = RotatorCamera.get())
    RotSliderX.Set(Signed(rotator->local_euler_angles().x));
  if (CameraSetterManager* zones = CameraSetterManager::cameraSetterManager.get())
    SldierFOV.Set(zones->cameraFOVMultiplier);
}

void DebugDevMenu::ReadCharacters() {
  const std::vector<PersScript*> runners = world().find_objects_of_type<PersScript>();
  // The first runner stands for all, since SetMaxBend and SetJiggle write the same value to each.
  // With no runners the controls keep what they had.
  if (!runners.empty()) {
    MaxBendSlider.Set(runners.front()->thisBendMultiplier);
    JiggleToggle = runners.front()->enableJiggle;
  }
}

void DebugDevMenu::ReadOther() {
  TrackThumbToggle = Settings.EnableThumbTracking;
  AutoLoadLastPresetToggle = Settings.EnableAutoLoadPreset;
  // Taken from the world's clock and not from the last slider value, so a change of speed made by
  // the race itself shows up here.
  TimeScaleSlider.Set(world().time().time_scale());
  if (const eng::Canvas* c = Scaler.get()) ScaleSlider.Set(c->match_width_or_height);
}

void DebugDevMenu::ShowLevelName() {
  // Read from the prefs each time, so the label follows the stored level and not the one being
  // raced.
  LevelNameText = DevText("Dev.Level", std::to_string(keys::GetCycledLevel(Prefs())));
}

void DebugDevMenu::ShowCohortName() { ABTestNameText = CohortName(static_cast<Cahort>(currentID)); }

// ---- Controls
// ------------------------------------------------------------------------------------

void DebugDevMenu::SetInterfacePart(DevMenuInterfacePart part, bool shown) {
  // The toggle is set even when the object is missing; ReadInterface falls back on that value, so
  // the choice is not lost at the next opening.
  switch (part) {
    case DevMenuInterfacePart::NearMiss:
      NearMissToggle = shown;
      SetShown(NearMissText.get(), shown);
      break;
    case DevMenuInterfacePart::ProgressBar:
      ProgressBarToggle = shown;
      SetShown(ProgressBar.get(), shown);
      break;
    case DevMenuInterfacePart::HomeButton:
      HomeButtonToggle = shown;
      SetShown(HomeButton.get(), shown);
      break;
    case DevMenuInterfacePart::RestartButton:
      RestartButtonToggle = shown;
      SetShown(RestartButton.get(), shown);
      break;
  }
}

void DebugDevMenu::SetCameraPosition(int axis, float value) {
  SliderElement* sliders[3] = {&PosSliderX, &PosSliderY, &PosSliderZ};
  // Checked before the array is indexed: 0, 1 and 2 are x, y and z, and any other axis changes
  // nothing.
  if (axis < 0 || axis > 2) return;
  sliders[axis]->Set(value);
  if (eng::Object* cam = PositionCamera.get()) {
    eng::vec3 p = cam->local_position();
    // Takes the value back from the slider instead of the argument, so the camera gets exactly
    // what the control holds after Set. The other two axes keep the camera's own values.
    p[axis] = sliders[axis]->value;
    cam->set_local_position(p);
  }
}

void DebugDevMenu::SetCameraRotation(int axis, float value) {
  SliderElement* sliders[3] = {&RotSliderX, &RotSliderY, &RotSliderZ};
  if (axis < 0 || axis > 2) return;
  // Unlike a position, a rotation is written whole: moving one axis also sends the other two
  // sliders' values to the rotator, so they must hold current values.
  sliders[axis]->Set(value);
  if (eng::Object* rotator = RotatorCamera.get())
    rotator->set_local_euler_angles(
        eng::vec3(RotSliderX.value, RotSliderY.value, RotSliderZ.value));
}

void DebugDevMenu::SetFieldOfView(float multiplier) {
  // The value is a factor that CameraSetterManager keeps, not an angle in degrees. Without that
  // manager only the slider moves.
  SldierFOV.Set(multiplier);
  if (CameraSetterManager* zones = CameraSetterManager::cameraSetterManager.get())
    zones->cameraFOVMultiplier = SldierFOV.value;
}

void DebugDevMenu::SetTimeScale(float value) {
  TimeScaleSlider.Set(value);
  // Goes through the race's manager and not the world's clock; with no race running only the
  // slider changes.
  if (GameManager* race = GameManager::gameManager.get()) race->SetTimeScale(TimeScaleSlider.value);
}

void DebugDevMenu::PreviousLevel() {
  if (GameManager* race = GameManager::gameManager.get()) race->PreviousLevelButton();
  ShowLevelName();
}

void DebugDevMenu::NextLevel() {
  if (GameManager* race = GameManager::gameManager.get()) race->NextLevelButton();
  ShowLevelName();
}

void DebugDevMenu::SkipLevel() {
  if (GameManager* race = GameManager::gameManager.get()) race->SkipLevel();
  ShowLevelName();
}

// The level buttons change the level and its label; loading the game scene is what starts a race
// from the stored level.
void DebugDevMenu::ApplyLevel() { world().load_scene(kGameScene); }

void DebugDevMenu::PreviousCohort() {
  // Wraps at both ends: with a highest index of 3, going back from 0 gives 3 and NextCohort goes
  // from 3 to 0. Until ApplyCohort this is only a choice on the label.
  currentID = currentID <= 0 ? countCahorts : currentID - 1;
  ShowCohortName();
}

void DebugDevMenu::NextCohort() {
  currentID = currentID >= countCahorts ? 0 : currentID + 1;
  ShowCohortName();
}

void DebugDevMenu::ApplyCohort() {
  // The choice goes to the prefs and to the live manager before the scene is loaded, as the menu's
  // on_start takes its cohort from the manager.
  keys::SetIdCahort(Prefs(), currentID);
  if (ABTests* cohorts = ABTests::ABManager.get()) cohorts->UpdateCahortByID(currentID);
  world().load_scene(kGameScene);
}

void DebugDevMenu::SetJiggle(bool on) {
  JiggleToggle = on;
  for (PersScript* p : world().find_objects_of_type<PersScript>()) {
    // Both levels are switched: the runner's own flag, which ReadCharacters reads back, and each
    // jiggle component. References that no longer resolve are skipped.
    p->enableJiggle = on;
    for (auto* list : {&p->spineJiggles, &p->handJiggles})
      for (const eng::Ref<eng::Component>& c : *list)
        if (eng::Component* jiggle = c.get()) jiggle->set_enabled(on);
  }
}

void DebugDevMenu::SetShowCharacters(bool on) {
  ShowCharacterToggle = on;
  if (eng::Camera* cam = MainCamera.get())
    cam->culling_mask = on ? VisibleCharactersMask : InvisibleCharactersMask;
  // The runners share their layer with the track, so the masks alone cannot hide them: their
  // renderers go off with the masks, and a marker stands where each runner is.
  for (PersScript* p : world().find_objects_of_type<PersScript>()) {
    for (eng::Renderer* r : p->object()->get_all_in_children<eng::Renderer>(true)) {
      // Only renderers that are on now are switched off and remembered. Those that were off before
      // stay off when the characters return, and hiding twice adds no entry twice.
      if (!on && r->enabled()) {
        r->set_enabled(false);
        hiddenRenderers_.emplace_back(r);
      }
    }
    // Made once per runner, on the first hiding; later calls only show or hide it.
    if (!on && !p->ReplacementPointGO) {
      eng::Object* marker = world().create_object("ReplacementPoint", p->object());
      marker->set_local_position(eng::vec3(0.0f, 1.0f, 0.0f));
      auto* sprite = marker->add<eng::SpriteRenderer>();
      sprite->texture = "particle";
      sprite->billboard = true;
      sprite->size = eng::vec2(0.9f, 0.9f);
      sprite->color = p->mainColor.with_alpha(1.0f);
      p->ReplacementPointGO = marker;
    }
    // A runner that was never hidden has no marker, and SetShown passes over the null.
    SetShown(p->ReplacementPointGO.get(), !on);
  }
  if (on) {
    // A runner may have been destroyed while hidden, so each reference is resolved again before
    // use.
    for (const eng::Ref<eng::Renderer>& r : hiddenRenderers_)
      if (eng::Renderer* renderer = r.get()) renderer->set_enabled(true);
    hiddenRenderers_.clear();
  }
}

// Reaches the runners that exist at this moment; the slider's value is not stored for those of a
// later race.
void DebugDevMenu::SetMaxBend(float value) {
  MaxBendSlider.Set(value);
  for (PersScript* p : world().find_objects_of_type<PersScript>())
    p->thisBendMultiplier = MaxBendSlider.value;
}

// Nothing in the scene changes here: UpdateThumbTracking reads the setting every frame and shows
// or hides the marker by it.
void DebugDevMenu::SetThumbTracking(bool on) {
  TrackThumbToggle = on;
  Settings.EnableThumbTracking = on;
  SaveSettings();
}

void DebugDevMenu::SetAutoLoadLastPreset(bool on) {
  AutoLoadLastPresetToggle = on;
  // Takes effect at the next start, since on_start is where the setting is read. Turning it on
  // applies no preset now.
  Settings.EnableAutoLoadPreset = on;
  SaveSettings();
}

// Not part of Settings, so unlike the two toggles above this choice is not stored.
void DebugDevMenu::SetHideMenuButtonImage(bool on) {
  HideMenuButtonImageToggle = on;
  ApplyButtonImage();
}

void DebugDevMenu::ApplyButtonImage() {
  eng::Object* button = DevMenuButton ? DevMenuButton->object() : nullptr;
  if (!button) return;
  // Hidden, the button is still there to press; its icon goes with its image.
  const float alpha = HideMenuButtonImageToggle ? 0.0f : 1.0f;
  if (eng::Image* image = button->get<eng::Image>()) {
    // The image goes to plain white with the wanted alpha, while the outline and the texts keep
    // their own hue and change in alpha only.
    image->color = eng::Color::white().with_alpha(alpha);
    image->outline_color = image->outline_color.with_alpha(alpha);
  }
  for (eng::Text* t : button->get_all_in_children<eng::Text>(true))
    t->color = t->color.with_alpha(alpha);
}

void DebugDevMenu::SetScale(float match) {
  ScaleSlider.Set(match);
  if (eng::Canvas* c = Scaler.get()) c->match_width_or_height = ScaleSlider.value;
}

// ---- Colours
// -------------------------------------------------------------------------------------

void DebugDevMenu::ReadCurrentColors() {
  // Without render settings the fog swatch reads white, the same stand-by colour the other
  // swatches use for a missing material or property.
  const eng::RenderSettings* settings = eng::find_render_settings(world());
  ColorPickers[0].SetColor(settings ? settings->fog_color : eng::Color::white());

  MoonSkyEnabled = RendererShown(MoonSky.get());
  LavaSkyEnabled = RendererShown(LavaSky.get());
  const std::shared_ptr<eng::Material> sky = MaterialNamed(SkyMaterial);
  // The sky swatches show the gradient sky that is visible; if both are, the moon sky wins. With
  // neither, they show the plain sky material.
  const eng::Material* gradient = MoonSkyEnabled   ? RendererMaterial(MoonSky.get())
                                  : LavaSkyEnabled ? RendererMaterial(LavaSky.get())
                                                   : nullptr;
  const auto color_of = [](const eng::Material* m, const char* prop) {
    return m && m->has_color(prop) ? m->get_color(prop) : eng::Color::white();
  };
  // A gradient sky supplies two colours, for swatches 1 and 2. The third sky swatch comes from the
  // plain sky material in either case.
  if (gradient) {
    ColorPickers[1].SetColor(color_of(gradient, "_GradientSkyColor"));
    ColorPickers[2].SetColor(color_of(gradient, "_GradientHorizonColor"));
  } else {
    ColorPickers[1].SetColor(color_of(sky.get(), "_BgColor1"));
    ColorPickers[2].SetColor(color_of(sky.get(), "_BgColor2"));
  }
  ColorPickers[3].SetColor(color_of(sky.get(), "_BgColor3"));

  const eng::Material* water = RendererMaterial(WaterRenderer.get());
  ColorPickers[4].SetColor(color_of(water, "_DepthGradientDeep"));
  ColorPickers[5].SetColor(color_of(water, "_FoamColor"));

  const std::shared_ptr<eng::Material> track = MaterialNamed(TrackMaterial);
  const std::shared_ptr<eng::Material> obstacle = MaterialNamed(ObstacleMaterial1);
  for (int i = 6; i < kDevMenuSwatchCount; ++i) {
    // Swatches 6 to 8 read the track and 9 to 11 the obstacles. Only the first obstacle material
    // is read, although ApplySwatchToScene writes both, so a difference between the two does not
    // show.
    const eng::Material* m = i < 9 ? track.get() : obstacle.get();
    ColorPickers[static_cast<size_t>(i)].SetColor(m ? ToonColor(*m, ToonProperty(Swatch(i)))
                                                    : eng::Color::white());
  }
}

// Built from the swatches and the two sky flags, not from the scene, so ReadCurrentColors or
// ApplyPreset must have filled them for the result to match what is on screen.
DevMenuPresetElement DebugDevMenu::CurrentPreset() const {
  DevMenuPresetElement p;
  const auto c = [this](DevMenuSwatch s) {
    return SerializableColor(ColorPickers[static_cast<size_t>(s)].color);
  };
  p.FogColor = c(DevMenuSwatch::Fog);
  p.SkyGradient1 = c(DevMenuSwatch::Sky1);
  p.SkyGradient2 = c(DevMenuSwatch::Sky2);
  p.SkyGradient3 = c(DevMenuSwatch::Sky3);
  p.WaterColorSurface = c(DevMenuSwatch::WaterSurface);
  p.WaterColorFoam = c(DevMenuSwatch::WaterFoam);
  p.TrackColorDiffuse = c(DevMenuSwatch::TrackDiffuse);
  p.TrackColorMain = c(DevMenuSwatch::TrackMain);
  p.TrackColorSpecular = c(DevMenuSwatch::TrackSpecular);
  p.ObstacleColorDiffuse = c(DevMenuSwatch::ObstacleDiffuse);
  p.ObstacleColorMain = c(DevMenuSwatch::ObstacleMain);
  p.ObstacleColorSpecular = c(DevMenuSwatch::ObstacleSpecular);
  p.MoonSkyEnabled = MoonSkyEnabled;
  p.LavaSkyEnabled = LavaSkyEnabled;
  return p;
}

void DebugDevMenu::ApplySwatchToScene(DevMenuSwatch swatch) {
  const eng::Color c = ColorPickers[static_cast<size_t>(swatch)].color;
  const auto set = [&c](eng::Material* m, const char* prop) {
    // A material that cannot be found is passed over, so one swatch can write to several targets
    // of which some are missing.
    if (m) m->set_color(prop, c);
  };
  const auto set_named = [&set](const std::string& name, const char* prop) {
    set(MaterialNamed(name).get(), prop);
  };
  switch (swatch) {
    case DevMenuSwatch::Fog: eng::render_settings(world()).fog_color = c; break;
    case DevMenuSwatch::Sky1:
      // Written to the plain sky and to both gradient skies, whichever is visible, so switching
      // the sky keeps the chosen colour.
      set_named(SkyMaterial, "_BgColor1");
      set(RendererMaterial(MoonSky.get()), "_GradientSkyColor");
      set(RendererMaterial(LavaSky.get()), "_GradientSkyColor");
      break;
    case DevMenuSwatch::Sky2:
      set_named(SkyMaterial, "_BgColor2");
      set(RendererMaterial(MoonSky.get()), "_GradientHorizonColor");
      set(RendererMaterial(LavaSky.get()), "_GradientHorizonColor");
      break;
    case DevMenuSwatch::Sky3: set_named(SkyMaterial, "_BgColor3"); break;
    case DevMenuSwatch::WaterSurface:
      set(RendererMaterial(WaterRenderer.get()), "_DepthGradientDeep");
      break;
    case DevMenuSwatch::WaterFoam: set(RendererMaterial(WaterRenderer.get()), "_FoamColor"); break;
    case DevMenuSwatch::TrackDiffuse:
    case DevMenuSwatch::TrackMain:
    case DevMenuSwatch::TrackSpecular: set_named(TrackMaterial, ToonProperty(swatch)); break;
    case DevMenuSwatch::ObstacleDiffuse:
    case DevMenuSwatch::ObstacleMain:
    case DevMenuSwatch::ObstacleSpecular:
      // Both obstacle materials get the same colour, which keeps the two kinds of obstacle alike.
      set_named(ObstacleMaterial1, ToonProperty(swatch));
      set_named(ObstacleMaterial2, ToonProperty(swatch));
      break;
  }
}

// Called after each colour change made through the menu, so the preset that AutoLoadRoutine brings
// back is the latest look and needs no saving by hand.
void DebugDevMenu::SaveLastPreset() {
  DevMenuPresetElement last = CurrentPreset();
  keys::SetDevMenuLastPresetPref(Prefs(), DevMenuJson(last));
}

void DebugDevMenu::SetSwatchColor(DevMenuSwatch swatch, const eng::Color& c) {
  // The order matters: ApplySwatchToScene takes the colour from the swatch, and SaveLastPreset
  // then builds the stored preset from all swatches.
  ColorPickers[static_cast<size_t>(swatch)].SetColor(c);
  ApplySwatchToScene(swatch);
  SaveLastPreset();
}

bool DebugDevMenu::SetSwatchHex(DevMenuSwatch swatch, const std::string& text) {
  // Text that the swatch refuses ends here, so neither the scene nor the stored last preset
  // changes.
  if (!ColorPickers[static_cast<size_t>(swatch)].SetHexText(text)) return false;
  ApplySwatchToScene(swatch);
  SaveLastPreset();
  return true;
}

void DebugDevMenu::OpenColorPicker(DevMenuSwatch swatch) {
  ColorPickerOpen = true;
  ColorPickerTarget = static_cast<int>(swatch);
  // The picker works on a copy. Until SelectPickedColor the swatch and the scene keep their
  // colour, so closing the picker is enough to cancel.
  ColorPickerColor = ColorPickers[static_cast<size_t>(swatch)].color;
}

void DebugDevMenu::SelectPickedColor() {
  if (!ColorPickerOpen) return;
  // The target is a plain int, so it is brought into range before it becomes an index: a negative
  // one gives the first swatch, one past the end the last.
  SetSwatchColor(Swatch(std::clamp(ColorPickerTarget, 0, kDevMenuSwatchCount - 1)),
                 ColorPickerColor);
  CloseColorPicker();
}

void DebugDevMenu::CloseColorPicker() {
  ColorPickerOpen = false;
  // Emptied so that a later opening does not start with the rectangle of the last one.
  ColorPickerBackPanel = {};
}

void DebugDevMenu::AddColorPickerPreset() {
  Settings.ColorPickerPresets.emplace_back(ColorPickerColor);
  SaveSettings();
}

// ---- Presets
// -------------------------------------------------------------------------------------

std::string DebugDevMenu::DefaultPresetsText(std::string* source) const {
  const std::filesystem::path path =
      std::filesystem::path(DefaultContentDir()) / DefaultPresetsTextAsset;
  *source = path.string();
  // Tested before the file is opened, because without a file name the path would be the content
  // folder itself.
  if (DefaultPresetsTextAsset.empty()) {
    *source = "the shipped presets (no file named)";
    return {};
  }
  // Opened as binary so that the bytes arrive unchanged, with no translation of line ends. A file
  // that cannot be read gives an empty text, and the source string says why.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *source = path.string() + " (cannot be read)";
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void DebugDevMenu::EnsurePresets() {
  // Loads once. From then on the list in memory counts, and StorePresets writes it out whole, so
  // each method that uses or changes the list calls this first.
  if (PresetsLoaded) return;
  std::string source;
  const std::string text = DefaultPresetsText(&source);
  Presets = LoadDevMenuPresets(Prefs(), text, source);
  PresetsLoaded = true;
}

std::string DebugDevMenu::PresetLabel(int index) {
  return DevText("Dev.Preset", std::to_string(index + 1));
}

void DebugDevMenu::ApplyPreset(int index) {
  // Must come before the range check: while the list is not loaded, a valid index would be turned
  // away.
  EnsurePresets();
  if (index < 0 || index >= static_cast<int>(Presets.Presets.size())) return;
  ApplyPreset(Presets.Presets[static_cast<size_t>(index)]);
}

void DebugDevMenu::ApplyPreset(const DevMenuPresetElement& preset) {
  // The table points into the preset, which may itself be an element of Presets, so the list must
  // not grow or shrink while this method runs.
  const std::pair<DevMenuSwatch, const SerializableColor*> colours[] = {
      {DevMenuSwatch::Fog, &preset.FogColor},
      {DevMenuSwatch::Sky1, &preset.SkyGradient1},
      {DevMenuSwatch::Sky2, &preset.SkyGradient2},
      {DevMenuSwatch::Sky3, &preset.SkyGradient3},
      {DevMenuSwatch::WaterSurface, &preset.WaterColorSurface},
      {DevMenuSwatch::WaterFoam, &preset.WaterColorFoam},
      {DevMenuSwatch::TrackDiffuse, &preset.TrackColorDiffuse},
      {DevMenuSwatch::TrackMain, &preset.TrackColorMain},
      {DevMenuSwatch::TrackSpecular, &preset.TrackColorSpecular},
      {DevMenuSwatch::ObstacleDiffuse, &preset.ObstacleColorDiffuse},
      {DevMenuSwatch::ObstacleMain, &preset.ObstacleColorMain},
      {DevMenuSwatch::ObstacleSpecular, &preset.ObstacleColorSpecular}};
  // Set before the save at the end, since CurrentPreset takes the sky flags from these members.
  MoonSkyEnabled = preset.MoonSkyEnabled;
  LavaSkyEnabled = preset.LavaSkyEnabled;
  SetShown(MoonSky ? MoonSky->object() : nullptr, MoonSkyEnabled);
  SetShown(LavaSky ? LavaSky->object() : nullptr, LavaSkyEnabled);
  for (const auto& entry : colours) {
    ColorPickers[static_cast<size_t>(entry.first)].SetColor(entry.second->ToColor());
    ApplySwatchToScene(entry.first);
  }
  // Saved once after the loop; going through SetSwatchColor instead would write the prefs once for
  // each of the twelve colours.
  SaveLastPreset();
}

void DebugDevMenu::StorePresets() { keys::SetDevMenuPresetPref(Prefs(), DevMenuJson(Presets)); }

void DebugDevMenu::SavePreset() {
  // Loading after the push would replace the list and lose the new preset, so the stored ones are
  // brought in first.
  EnsurePresets();
  DevMenuPresetElement preset = CurrentPreset();
  // This mark is what PresetPointerDown looks for: a preset without it can be applied but not
  // deleted by holding.
  preset.CanDeletePreset = true;
  Presets.Presets.push_back(preset);
  StorePresets();
}

// Does not look at CanDeletePreset; the press handling does that. Later presets move down by one,
// so after deleting index 1 the old index 2 is the new 1.
void DebugDevMenu::DeletePreset(int index) {
  EnsurePresets();
  if (index < 0 || index >= static_cast<int>(Presets.Presets.size())) return;
  Presets.Presets.erase(Presets.Presets.begin() + index);
  StorePresets();
}

// Starts a press that can end in three ways: held long enough it deletes the preset, moved too far
// it does nothing, released in place it applies the preset.
void DebugDevMenu::PresetPointerDown(int index, eng::vec2 pointer) {
  EnsurePresets();
  presetPressPoint_ = pointer;
  presetDragged_ = false;
  // Kept for presets that cannot be deleted too, because PresetPointerUp needs it to recognise a
  // click.
  _presetDeletingIndex = index;
  _deletePresetTimer = 0.0f;
  _canDeletePreset = index >= 0 && index < static_cast<int>(Presets.Presets.size()) &&
                     Presets.Presets[static_cast<size_t>(index)].CanDeletePreset;
}

void DebugDevMenu::PresetPointerMove(eng::vec2 pointer) {
  if (_presetDeletingIndex < 0) return;
  // Measured from where the press began, so a slow drag adds up. Once past the threshold the press
  // stays a drag, even if the pointer comes back.
  if (eng::distance(pointer, presetPressPoint_) > cCancelPresetDeleteThreshold) {
    presetDragged_ = true;
    _canDeletePreset = false;
  }
}

void DebugDevMenu::PresetPointerUp(int index) {
  // Worked out before the state is cleared below. A release over another preset than the pressed
  // one is no click.
  const bool click = _presetDeletingIndex == index && index >= 0 && !presetDragged_;
  _canDeletePreset = false;
  _presetDeletingIndex = -1;
  _deletePresetTimer = 0.0f;
  if (click) ApplyPreset(index);
}

void DebugDevMenu::UpdatePresetDeletion() {
  if (!_canDeletePreset || _presetDeletingIndex < 0) return;
  // Uses unscaled time, so the time scale set in this same menu does not stretch or shorten the
  // hold.
  _deletePresetTimer += world().time().unscaled_delta_time();
  if (_deletePresetTimer < cDeletePresetTime) return;
  const int index = _presetDeletingIndex;
  // Disarmed before deleting. The timer is already over its limit, so otherwise the next frame
  // would delete the preset that has moved into this index.
  _canDeletePreset = false;
  // The release that follows is no click.
  presetDragged_ = true;
  DeletePreset(index);
}

// ---- Window
// --------------------------------------------------------------------------------------

eng::Rect DebugDevMenu::PanelScreenRect() const {
  // Without a panel the menu counts as covering the whole screen, in line with IsFullScreen.
  const eng::RectTransform* panel = DevMenuPanel.get();
  if (panel) return panel->screen_rect();
  const eng::Input& input = world().input();
  return {eng::vec2(0.0f), eng::vec2(static_cast<float>(input.screen_width()),
                                     static_cast<float>(input.screen_height()))};
}

void DebugDevMenu::RestoreWindow() {
  eng::RectTransform* panel = DevMenuPanel.get();
  if (!panel) return;
  panel->set_offset_min(Settings.WindowOffsetMin.xy());
  panel->set_offset_max(Settings.WindowOffsetMax.xy());
  // The position goes last, so the stored one stands whatever setting the two offsets does to it.
  panel->anchored_position = Settings.WindowPosition.xy();
}

bool DebugDevMenu::IsFullScreen() const {
  const eng::RectTransform* panel = DevMenuPanel.get();
  return !panel ||
         (panel->offset_min() == eng::vec2(0.0f) && panel->offset_max() == eng::vec2(0.0f) &&
          panel->anchored_position == eng::vec2(0.0f));
}

void DebugDevMenu::DragWindowHandle(eng::vec2 pixels) {
  eng::RectTransform* panel = DevMenuPanel.get();
  if (!panel) return;
  const float scale = CanvasScale() > 0.0f ? CanvasScale() : 1.0f;
  // Turns screen pixels into canvas units, so the window keeps up with the pointer: 30 pixels at a
  // scale of 1.5 are 20 units.
  const eng::vec2 d = pixels / scale;
  if (RescaleMode) {
    eng::vec2 max = panel->offset_max() + d;
    const eng::vec2 size = panel->size();
    // Each axis is judged alone. One that would fall below the least side keeps its old edge for
    // this step, while the other still follows the pointer.
    for (int axis = 0; axis < 2; ++axis)
      if (size[axis] + d[axis] < kMinWindowSide) max[axis] = panel->offset_max()[axis];
    panel->set_offset_max(max);
  } else {
    panel->anchored_position += d;
  }
  // Each move updates only the settings in memory; EndWindowDrag writes them to the prefs once,
  // when the drag is over.
  Settings.WindowOffsetMin = SerializableVector(panel->offset_min());
  Settings.WindowOffsetMax = SerializableVector(panel->offset_max());
  Settings.WindowPosition = SerializableVector(panel->anchored_position);
}

void DebugDevMenu::EndWindowDrag() { SaveSettings(); }

void DebugDevMenu::SetFullScreen() {
  Settings.WindowOffsetMin = Settings.WindowOffsetMax = Settings.WindowPosition = {};
  // Puts the cleared values on the panel the same way as at start, so the window looks now as it
  // will after a restart.
  RestoreWindow();
  SaveSettings();
}

// ---- Data
// ----------------------------------------------------------------------------------------

void DebugDevMenu::ResetGameData() {
  eng::Store& s = Prefs();
  // All that is to survive is gathered before erase_all: the presets, the last look, the menu's
  // settings and the kept copies. Anything read after it would come back empty.
  EnsurePresets();
  DevMenuPresetElement last;
  // With no stored last preset, the colours the swatches hold now take its place.
  if (!LoadDevMenuLastPreset(s, &last)) last = CurrentPreset();
  // Damaged texts the menu kept stay kept.
  std::vector<std::pair<std::string, std::string>> kept;
  for (std::string_view key :
       {keys::DevMenuSettingsPref, keys::DevMenuPresetPref, keys::DevMenuLastPresetPref}) {
    const std::string copy = DamagedCopyKey(key);
    if (s.has_key(copy)) kept.emplace_back(copy, s.get_text(copy));
  }
  const std::string settings = DevMenuJson(Settings);
  // The stored text is carried over as it stands; the list in memory is written only when nothing
  // was stored.
  const std::string presets = keys::GetDevMenuPresetPref(s);
  const std::string lastText = DevMenuJson(last);
  s.erase_all();
  keys::SetDevMenuSettingsPref(s, settings);
  keys::SetDevMenuPresetPref(s, presets.empty() ? DevMenuJson(Presets) : presets);
  keys::SetDevMenuLastPresetPref(s, lastText);
  for (const auto& [key, text] : kept) s.set_text(key, text);
  // Loaded after the menu's own entries are back, so the menu of the next race finds them.
  world().load_scene(kLoadingScene);
}

// Keeps nothing, the menu's window, presets and settings included, unlike ResetGameData.
void DebugDevMenu::ResetAllData() {
  Prefs().erase_all();
  world().load_scene(kLoadingScene);
}

// ---- Per frame
// -----------------------------------------------------------------------------------

void DebugDevMenu::UpdateThumbTracking() {
  eng::RectTransform* marker = ThumbTrackingImage.get();
  if (!marker) return;
  const eng::Input& input = world().input();
  const bool show = Settings.EnableThumbTracking && input.raw_pointer_held();
  // Decided anew every frame, so releasing the pointer or turning the setting off hides the marker
  // at the next update.
  SetShown(marker->object(), show);
  if (!show) return;
  const float scale = CanvasScale() > 0.0f ? CanvasScale() : 1.0f;
  // The pointer is in screen pixels and the marker in canvas units: at a scale of 2, pixel 600
  // becomes 300.
  marker->anchored_position = input.pointer_position() / scale;
}
