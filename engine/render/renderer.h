// The forward renderer on OpenGL ES 3.0: every enabled camera in depth order into its viewport
// (clear, skies, opaque meshes, transparent meshes far to near, decals, sprites, lines, particles),
// then the overlay passes other rooms add, then the UI (a canvas marked to lie under the cameras
// from some depth on is drawn just before the first of them instead), and last the top overlay
// (the developer panel) over everything. The app makes one per GL
// context and calls render() once a frame; screenshot tests and the render bench do the same on
// an offscreen context.
//
// GPU buffers are cached per mesh and rebuilt when the mesh's revision() changes; skinned meshes
// are skinned on the GPU from SkinnedMeshRenderer::skin_matrices() (meshes with more bones than
// the shader holds are baked on the CPU instead).
//
// The class is FrameRenderer because eng::Renderer is already the material-slot base of the mesh
// renderer components (engine/mesh/mesh_renderer.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/overlay_draw_data.h"
#include "engine/render/textures.h"

namespace eng {

class World;
class UiRenderer;
class OverlayRenderer;

struct RenderStats {
  // Every draw call and triangle of the frame, the UI's included.
  int draw_calls = 0;
  int triangles = 0;
  int cameras = 0;
  // The UI's share of draw_calls.
  int ui_draw_calls = 0;
};

class FrameRenderer {
 public:
  FrameRenderer();
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Compiles the programs and makes the built-in textures; needs a current GLES 3.0 context.
  bool init(std::string* error);
  // Draws into the framebuffer bound now, which is t.width x t.height pixels.
  void render(World& world, FrameTarget t);

  // Called after the cameras, before the UI.
  std::vector<std::function<void(World&, FrameTarget)>> overlay_passes;
  // What is drawn over everything, the UI included, at the end of each render(); null (or an
  // empty draw data) draws nothing.
  std::function<const OverlayDrawData*()> top_overlay;

  TextureCache& textures() { return textures_; }
  UiRenderer* ui() { return ui_.get(); }
  const RenderStats& stats() const { return stats_; }
  // The lists the last render() drew.
  const FrameDrawList& draw_list() const { return list_; }
  // GPU mesh buffers currently held, for tests of the cache.
  size_t cached_mesh_count() const;
  // How many times GPU buffers were (re)built since init.
  size_t mesh_uploads() const;

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<OverlayRenderer> overlay_;
  TextureCache textures_;
  FrameDrawList list_;
  RenderStats stats_;
};

}  // namespace eng
