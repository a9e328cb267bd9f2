#include "game/race/InitialSceneScript.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/instantiate.h"
#include "engine/mesh/material.h"
#include "engine/physics/physics_world.h"
#include "game/cutting/Cutter.h"
#include "game/race/Prefs.h"
#include "game/race/StoredKeys.h"

namespace {
constexpr int kGameScene = 1;
// The templates are all readied within about this many frames of the bar.
constexpr size_t kTemplateFrames = 60;
}  // namespace

void InitialSceneScript::on_create() {
  StoredKeys::RunStartupMigrations(Prefs(), [this] {
    if (SettingsManager* s = settingsManager.get())
      s->DefaultSetting();
    else
      StoredKeys::WriteFirstLaunchDefaults(Prefs());
  });
}

void InitialSceneScript::on_start() {
  if (const auto since_launch = std::exchange(secondsSinceLaunch, nullptr))
    loadingTimer = std::min(static_cast<float>(since_launch()), loadingDuration);
  loadingOperation = world().load_scene_async(kGameScene, false);
  for (eng::Object* root : world().asset_roots()) templatesToPrepare_.emplace_back(root);
  templatesPerFrame_ =
      std::max<size_t>(1, (templatesToPrepare_.size() + kTemplateFrames - 1) / kTemplateFrames);
}

bool InitialSceneScript::PrepareSome() {
  switch (preparedSteps_) {
    case 0:
      Cutter::WarmHeap();
      ++preparedSteps_;
      return false;
    case 1:
      // Made by the first collider or body otherwise, in the middle of the game scene's first
      // frame.
      eng::physics(world());
      ++preparedSteps_;
      return false;
    case 2:
      // Game code also picks materials by name (colour schemes, the runners' colours).
      PreloadMaterials();
      ++preparedSteps_;
      return false;
    default: break;
  }
  for (size_t n = 0; n < templatesPerFrame_ && templatesPrepared_ < templatesToPrepare_.size(); ++n)
    if (eng::Object* root = templatesToPrepare_[templatesPrepared_++].get()) eng::preload(root);
  return templatesPrepared_ == templatesToPrepare_.size();
}

void InitialSceneScript::PreloadMaterials() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(eng::materials().content_root()) / "materials";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json")
      names.push_back(fs::relative(it->path(), dir, ec).replace_extension().generic_string());
  // In name order, so every run reads them alike.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) eng::materials().get(n);
}

void InitialSceneScript::PrepareAll() {
  while (!PrepareSome()) {
  }
}

void InitialSceneScript::on_update() {
  PrepareSome();
  // The bar shows the time before this frame's addition, so the loading
  // screen lasts at least the whole duration plus one frame.
  const float t = loadingTimer;
  loadingTimer += world().time().delta_time();
  if (eng::Slider* bar = loadBar.get()) bar->set_value(eng::clamp01(t / loadingDuration));
  if (t / loadingDuration >= 1.0f && loadingOperation) {
    PrepareAll();
    loadingOperation->set_allow_activation(true);
  }
}
