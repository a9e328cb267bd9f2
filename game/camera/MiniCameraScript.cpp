/*
 * Keeps a corner view and the frame behind it in step with keyed numbers. The late step writes the
 * camera's viewport, then sizes the frame from that same viewport until animationRatio reaches 1,
 * so the clip must have written its values first.
 */
#include "game/camera/MiniCameraScript.h"

#include <cmath>

#include "engine/anim/clip_player.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

void MiniCameraScript::on_start() {
  if (eng::ClipPlayer* clips = animation) clips->play();
  cameraTransition = true;
  // Whole-number division: a screen 1080 pixels wide gives 10. It is read once, at start.
  backWidth = world().input().screen_width() / 100;
}

void MiniCameraScript::on_late_step() {
  // After the animation step, so this frame's keyed values are in.
  eng::Camera* view = camera;
  // Written even when no transition runs. A corner at 0.7, 0.6 leaves a view 0.3 wide and 0.4
  // high.
  if (view) view->viewport = {viewportX, viewportY, 1.0f - viewportX, 1.0f - viewportY};
  if (!cameraTransition) return;
  if (view)
    if (eng::RectTransform* frame = botsMiniCameraBack) {
      const eng::Input& input = world().input();
      const float w = static_cast<float>(input.screen_width());
      const float h = static_cast<float>(input.screen_height());
      // Once the view has shrunk to nothing into its corner, its border goes with it.
      const bool empty = view->viewport.z <= 0.0f || view->viewport.w <= 0.0f;
      frame->set_size(
          empty ? eng::vec2(0.0f)
                : eng::vec2(
                      (1.0f - std::fabs(view->viewport.x)) * w + static_cast<float>(backWidth),
                      (1.0f - std::fabs(view->viewport.y)) * h + static_cast<float>(backWidth)));
    }
  // Tested after the sizing, so the step that reaches 1 still sizes the frame.
  if (animationRatio >= 1.0f) cameraTransition = false;
}

void MiniCameraScript::fields(eng::FieldVisitor& v) {
  v.field("camera", camera);
  v.field("animation", animation);
  v.field("botsMiniCameraBack", botsMiniCameraBack);
  v.field("animationRatio", animationRatio);
  v.field("cameraTransition", cameraTransition);
  v.field("viewportX", viewportX);
  v.field("viewportY", viewportY);
}
