// Clips and controllers by name, loaded on first use from the content tree:
// <content root>/anim/<name>.json for clips ("runner/run", "obstacles/saw_loop") and
// <content root>/anim/controllers/<name>.json for controllers. Clips and controllers built in code
// are added under their names. Animator and ClipPlayer components look their data up here (in
// the shared library unless given their own), so a copied component finds the same assets by the
// same names. The app points the shared library at its content directory at start-up.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/anim/controller.h"
#include "engine/data/data_error.h"

namespace eng {

class AnimationLibrary {
 public:
  explicit AnimationLibrary(std::string content_root = "content")
      : root_(std::move(content_root)) {}
  AnimationLibrary(const AnimationLibrary&) = delete;
  AnimationLibrary& operator=(const AnimationLibrary&) = delete;

  // The library components use.
  static AnimationLibrary& shared();

  const std::string& content_root() const { return root_; }
  // Later loads read from here; what is already loaded stays.
  void set_content_root(std::string root) { root_ = std::move(root); }
  std::string clip_path(std::string_view name) const;
  std::string controller_path(std::string_view name) const;

  // The clip or controller of that name, or null when it is missing or its file has errors (each
  // error is logged and listed in errors() once; a failed name is not tried again).
  std::shared_ptr<AnimationClip> clip(std::string_view name);
  std::shared_ptr<AnimatorController> controller(std::string_view name);

  // Adds (or replaces) under clip->name() / controller->name.
  void add_clip(std::shared_ptr<AnimationClip> clip);
  void add_controller(std::shared_ptr<AnimatorController> controller);

  const std::vector<DataError>& errors() const { return errors_; }
  // Forgets everything loaded, added and reported.
  void clear();

 private:
  std::string root_;
  std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> clips_;
  std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>> controllers_;
  std::vector<DataError> errors_;
};

}  // namespace eng
