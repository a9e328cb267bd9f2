// Clip and controller files (content/anim/<name>.json, content/anim/controllers/<name>.json; the
// format is described in content/anim/README.md). Files are data: an unknown key or a value of the
// wrong kind is an error naming the file and the JSON path, and a file with errors gives nothing.
// The AnimationLibrary calls these; the level checker and tests may call them directly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/anim/controller.h"
#include "engine/data/data_error.h"
#include "engine/data/json_fields.h"

namespace eng {

// A clip from its JSON object; `file` names it in errors. Null (with errors appended) when
// anything is wrong.
std::shared_ptr<AnimationClip> read_clip_json(const Json& j, std::string name,
                                              const std::string& file,
                                              std::vector<DataError>& errors);
std::shared_ptr<AnimationClip> load_clip_file(const std::string& path, std::string name,
                                              std::vector<DataError>& errors);

// A clip as the object read_clip_json reads back to the same clip: its length, wrap mode, curves
// (transform channels, then component fields, each axis by itself) and events with their
// arguments. Recorded clips (input recordings) are saved this way.
Json write_clip_json(const AnimationClip& clip);
// Writes write_clip_json to a file, indented; false with the reason (naming the file) in *error.
bool save_clip_file(const AnimationClip& clip, const std::string& path, std::string* error);

// Finds the clip a controller names; on failure returns null and says why.
using ClipLookup =
    std::function<std::shared_ptr<AnimationClip>(const std::string& name, std::string& why)>;

std::shared_ptr<AnimatorController> read_controller_json(const Json& j, std::string name,
                                                         const std::string& file,
                                                         const ClipLookup& clips,
                                                         std::vector<DataError>& errors);
std::shared_ptr<AnimatorController> load_controller_file(const std::string& path, std::string name,
                                                         const ClipLookup& clips,
                                                         std::vector<DataError>& errors);

}  // namespace eng
