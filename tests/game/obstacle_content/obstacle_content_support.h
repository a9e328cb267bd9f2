// What the obstacle content tests share: running the built generator into a folder of their own,
// pointing the process-wide libraries at its output (meshes) and at the source tree (clips and
// materials), and a template's objects as the timing bake's hierarchy.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/library.h"
#include "engine/core/object.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_file.h"
#include "tools/generators/obstacle_bake.h"

namespace obstacle_content {

inline const std::string kSourceContent = std::string(HOLDRUN_SOURCE_DIR) + "/content";

// obstacle_gen's output (templates/ and meshes/) into `out`; false when it fails.
inline bool RunGenerator(const std::filesystem::path& out) {
  const std::string cmd = std::string("\"") + OBSTACLE_GEN + "\" \"" + kSourceContent + "\" \"" +
                          out.string() + "\" > /dev/null";
  return std::system(cmd.c_str()) == 0;
}

// Meshes from `meshRoot` (the folder holding generated/), clips and materials from the sources.
inline void PointLibrariesAt(const std::filesystem::path& meshRoot) {
  eng::meshes().set_content_root(meshRoot.string());
  eng::materials().set_content_root(kSourceContent);
  eng::AnimationLibrary::shared().set_content_root(kSourceContent);
}

inline void ResetLibraries() {
  eng::meshes().set_content_root("");
  eng::materials().set_content_root("");
  eng::AnimationLibrary::shared().clear();
}

// The objects below `o` as the bake's hierarchy, depth first, with their paths.
inline void CollectNodes(eng::Object* o, int parent,
                         std::vector<obstacle_bake::ClipPose::Node>& nodes,
                         std::vector<std::string>& paths, const std::string& path) {
  nodes.push_back({o->name(), parent, o->local_position(), eng::euler_angles(o->local_rotation())});
  paths.push_back(path);
  const int self = static_cast<int>(nodes.size()) - 1;
  for (eng::Object* c : o->children()) CollectNodes(c, self, nodes, paths, path + "/" + c->name());
}

}  // namespace obstacle_content
