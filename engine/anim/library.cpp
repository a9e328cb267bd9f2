// Name lookups with load-on-first-use. A name that failed keeps a null entry, so a broken file is
// reported once rather than every frame a player asks for it.
#include "engine/anim/library.h"

#include "engine/anim/anim_json.h"
#include "engine/core/log.h"

namespace eng {

namespace {

// Logs each error and keeps a copy, so the caller's list grows until clear() empties it.
void report(std::vector<DataError>& all, const std::vector<DataError>& found) {
  for (const DataError& e : found) {
    log_error(to_string(e));
    all.push_back(e);
  }
}

}  // namespace

AnimationLibrary& AnimationLibrary::shared() {
  static AnimationLibrary library;
  return library;
}

std::string AnimationLibrary::clip_path(std::string_view name) const {
  return root_ + "/anim/" + std::string(name) + ".json";
}

std::string AnimationLibrary::controller_path(std::string_view name) const {
  return root_ + "/anim/controllers/" + std::string(name) + ".json";
}

std::shared_ptr<AnimationClip> AnimationLibrary::clip(std::string_view name) {
  // A null entry counts as found, so a name that failed returns null here without its file being
  // read again. Only clear() or add_clip() under that name lifts this.
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::vector<DataError> found;
  auto clip = load_clip_file(clip_path(name), std::string(name), found);
  report(errors_, found);
  clips_.emplace(std::string(name), clip);
  return clip;
}

std::shared_ptr<AnimatorController> AnimationLibrary::controller(std::string_view name) {
  if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
  std::vector<DataError> found;
  // The loader finds clips through clip(), so they share its cache, and a broken clip's own errors
  // land in errors_ ahead of the controller's. The controller is only told which file to look at.
  const ClipLookup lookup = [this](const std::string& clip_name, std::string& why) {
    auto c = clip(clip_name);
    if (!c) why = "see " + clip_path(clip_name);
    return c;
  };
  auto ctl = load_controller_file(controller_path(name), std::string(name), lookup, found);
  report(errors_, found);
  controllers_.emplace(std::string(name), ctl);
  return ctl;
}

void AnimationLibrary::add_clip(std::shared_ptr<AnimationClip> clip) {
  if (!clip) return;
  const std::string name = clip->name();
  // Assigns rather than emplaces, so it also replaces the null left by a failed load. Whoever
  // still holds the old pointer keeps the old clip.
  clips_[name] = std::move(clip);
}

void AnimationLibrary::add_controller(std::shared_ptr<AnimatorController> controller) {
  if (!controller) return;
  const std::string name = controller->name;
  controllers_[name] = std::move(controller);
}

// Null entries go too, so failed names are read from disk again when next asked for. The content
// root stays as set.
void AnimationLibrary::clear() {
  clips_.clear();
  controllers_.clear();
  errors_.clear();
}

}  // namespace eng
