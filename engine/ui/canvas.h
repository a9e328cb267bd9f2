// Canvases, the roots of UI layout and hit-testing, and the rectangle masks
// that clip them. A screen-space canvas fills the screen; its scale factor
// turns the reference resolution scenes are authored in into pixels. A
// world-space canvas (a runner's name label) is a rectangle in the world: its
// own RectTransform gives its size in world units on its object's x/y plane,
// and the UI renderer draws it through the main camera.
#pragma once

#include "engine/core/component.h"
#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace eng {

enum class CanvasRenderMode { ScreenSpace, WorldSpace };

template <>
struct EnumNames<CanvasRenderMode> {
  static const EnumNameList& get() {
    static const EnumNameList names = {{"ScreenSpace", 0}, {"WorldSpace", 1}};
    return names;
  }
};

// What a screen-space canvas's scale follows. WidthOrHeight blends the screen's width and height
// against the reference's by match_width_or_height. ShorterSide scales by the screen's shorter
// side against the reference's shorter side, whichever way either is turned: a control a fifth
// as wide as a portrait phone is a fifth as tall as a landscape window, so controls keep their
// size against the screen on both, and the longer side gives the layout more room.
enum class CanvasScaleMode { WidthOrHeight, ShorterSide };

template <>
struct EnumNames<CanvasScaleMode> {
  static const EnumNameList& get() {
    static const EnumNameList names = {{"WidthOrHeight", 0}, {"ShorterSide", 1}};
    return names;
  }
};

class Canvas : public Component {
  ENG_COMPONENT(Canvas)
 public:
  CanvasRenderMode render_mode = CanvasRenderMode::ScreenSpace;
  // The screen size the layout is authored for (a portrait phone).
  vec2 reference_resolution{1080.0f, 2340.0f};
  // 0 scales with the screen width, 1 with its height, in between blends
  // the two on a log scale so that halving one and doubling the other meet.
  float match_width_or_height = 0.0f;
  CanvasScaleMode scale_mode = CanvasScaleMode::WidthOrHeight;
  // When off, one canvas unit is one pixel whatever the screen.
  bool scale_with_screen = true;
  // Higher draws on top and gets the pointer first.
  int sort_order = 0;
  // A screen-space canvas is drawn over every camera's picture. With under_cameras it is drawn
  // instead just before the first camera whose depth is under_camera_depth or more, so the
  // pictures of those cameras lie over it (the frame behind a picture-in-picture view); with no
  // such camera it is drawn with the others. Hit-testing does not change.
  bool under_cameras = false;
  int under_camera_depth = 0;

  void fields(FieldVisitor& v) override;

  bool world_space() const { return render_mode == CanvasRenderMode::WorldSpace; }

  // Pixels per canvas unit for the world's current screen size; 1 for a
  // world-space canvas, whose units are world units whatever the screen.
  float scale_factor() const;
  static float scale_factor_for(vec2 screen, vec2 reference, float match_width_or_height);
  // min(screen) / min(reference); 1 for an empty screen or reference.
  static float shorter_side_scale_for(vec2 screen, vec2 reference);
  // The screen in pixels, from the world's input.
  vec2 screen_size() const;
  // The canvas rectangle in its own space, canvas units: the screen around its
  // centre, or for a world-space canvas its RectTransform's size about the
  // pivot (empty without one).
  Rect local_rect() const;
  // Canvas space to screen pixels. A world-space canvas answers the identity:
  // its "screen" rectangles stay in canvas units and the renderer projects them.
  RectMapping screen_mapping() const;
};

// Clips hit-testing (and later drawing) of its object's subtree to its
// object's rectangle: a scroll view's viewport uses one so that items
// scrolled out of view cannot be tapped.
class RectMask : public Component {
  ENG_COMPONENT(RectMask)
};

}  // namespace eng
