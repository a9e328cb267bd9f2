// Draws the UI model (engine/ui) on top of the 3D frame: every active Canvas in sort order, and
// inside a canvas its images and texts in hierarchy order (parents under their children, later
// siblings on top), with the controls' state tints and alpha blending. Rectangle masks and scroll
// views clip their subtrees with the scissor. The Renderer calls draw() last in every frame.
//
// World-space canvases (name labels over the runners) come first, under every screen-space one:
// each is projected through the main camera to its centre and sized by the pixels a world unit
// spans there, drawn upright whatever lies in front of it (no depth test, so labels stay
// readable), nearer labels over farther ones, and left out when behind the camera, outside its
// clip range or off its viewport.
//
// Building the draw list (build_ui_draw_list) is CPU work that needs no GL context, so tests check
// what would be drawn and the bench measures it; UiRenderer::draw uploads and issues that list.
// Texts are drawn from the font library's distance fields (font.h), plain images with rounded
// corners and outlines from their distance to the rectangle's edge, both with a one-pixel soft
// edge at whatever size they show.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class Canvas;
class World;

// Which canvases a draw takes (a screen-space canvas drawn under some cameras is drawn on its own,
// between their passes); an empty filter takes every one.
using UiCanvasFilter = std::function<bool(const Canvas&)>;

// A scissor box in target pixels, origin at the bottom left.
struct UiClip {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const UiClip&, const UiClip&) = default;
};

struct UiQuad {
  Rect rect;          // target pixels, y up
  vec2 uv_min{0.0f};  // at rect.min; atlas pixels for text, 0..1 for sprites
  vec2 uv_max{1.0f};
  Color color;  // straight alpha, already tinted
  // Solid quads: the corner radius and the inner outline's width, in target pixels (0 and 0 draw
  // a plain rectangle). Text quads: the outline's width in distance-field units (kSdfEdge / 255
  // is the outline of the glyph itself, 0 as far out as the field reaches).
  float radius = 0.0f;
  float outline = 0.0f;
  Color outline_color = Color::black();
};

// Quads that share a look and a clip, in drawing order.
struct UiBatch {
  enum class Kind { Solid, Sprite, Text };
  Kind kind = Kind::Solid;
  std::string sprite;  // for Sprite
  UiClip clip;         // the whole target when nothing clips
  std::vector<UiQuad> quads;
};

struct UiDrawList {
  std::vector<UiBatch> batches;
  size_t quad_count() const;
};

// What the frame's UI draws into `target`. Screen-space canvas layout runs in the world's input
// screen size; when the target differs (a screenshot of another size) the result is scaled to it.
// World-space canvases lay out in their own units and project straight into the target. Elements
// with nothing visible (zero alpha, empty text, an empty clip) are left out.
UiDrawList build_ui_draw_list(World& world, FrameTarget target, FontLibrary& fonts,
                              const UiCanvasFilter& include = {});

// What one UiRenderer::draw sent to GL: one draw call per batch.
struct UiDrawStats {
  int draw_calls = 0;
  int triangles = 0;
};

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Loads the fonts and compiles the UI program; needs a current GLES 3.0 context.
  bool init(std::string* error);
  UiDrawStats draw(World& world, FrameTarget target, const UiCanvasFilter& include = {});

  FontLibrary& fonts() { return fonts_; }
  // The GL texture of a sprite named in content, or 0 to draw the image as a plain rectangle.
  // The render room's texture cache installs this; until then sprites draw as their colour.
  std::function<unsigned(const std::string& sprite)> sprite_texture;

 private:
  struct Gl;
  FontLibrary fonts_;
  std::unique_ptr<Gl> gl_;
};

}  // namespace eng
