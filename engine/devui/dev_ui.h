// The developer panel's immediate-mode UI layer: one Dear ImGui context fed from the world's input
// and screen, run once a frame before the UI's input dispatch (so a press the panel takes never
// reaches the game: engine/core/input.h's capture), and its triangles kept as an OverlayDrawData
// that the renderer draws over everything (FrameRenderer::top_overlay).
//
// Panels are callbacks that make ImGui calls; the program that owns the world adds them (the game's
// developer menu view). While no panel wants to show anything, no ImGui frame runs at all: no font
// atlas is made, no pointer is taken and nothing is drawn, so a run that never opens the panel
// does exactly what it would without this layer.
//
// Native builds only: the browser build has no ImGui library and leaves this room out.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/overlay_draw_data.h"

namespace eng {

class World;

// The panel's font: DejaVu Sans at `pixels`, with the glyphs of `text` beyond Latin drawn from
// the CJK collection's face `cjk_face` (0 Japanese, 2 Simplified, 3 Traditional Chinese).
struct DevUiFont {
  float pixels = 36.0f;
  std::string text;
  int cjk_face = 0;
  friend bool operator==(const DevUiFont&, const DevUiFont&) = default;
};

class DevUi {
 public:
  DevUi();
  ~DevUi();
  DevUi(const DevUi&) = delete;
  DevUi& operator=(const DevUi&) = delete;

  // Adds the frame hook to the world, ahead of every other hook that runs before the updates.
  void install(World& world);

  // Asked at the start of each frame: whether an ImGui frame runs this frame.
  std::function<bool()> wanted;
  // Makes the frame's ImGui calls, in the order added.
  void add_panel(std::function<void()> panel) { panels_.push_back(std::move(panel)); }

  // The font the next frame uses; a change rebuilds the atlas before that frame.
  void set_font(const DevUiFont& font);
  const DevUiFont& font() const { return font_; }

  // The last frame's triangles; empty when no ImGui frame ran.
  const OverlayDrawData* draw_data() const { return &draw_; }
  // Whether the last ImGui frame had the pointer over one of its windows (or was dragging one).
  bool wants_pointer() const { return wants_pointer_; }

  // The hook's body; public for tests that drive a world by hand.
  void frame(World& world);

 private:
  struct Context;
  void build_fonts();
  void convert_draw_data();

  std::unique_ptr<Context> ctx_;
  std::vector<std::function<void()>> panels_;
  DevUiFont font_;
  bool font_dirty_ = true;
  float styled_pixels_ = 0.0f;
  OverlayDrawData draw_;
  uint64_t atlas_revision_ = 0;
  bool wants_pointer_ = false;
  // A press and its release within one frame: ImGui sees the button down for that frame and up
  // the next, so the tap still clicks.
  bool release_next_frame_ = false;
};

}  // namespace eng
