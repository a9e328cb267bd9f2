/*
 * Turns labels to face the camera and settles their overlaps in screen pixels. Each label turns
 * itself in its late step, and the first live one then runs LayOut for the whole group. LayOut
 * puts the labels back at home_, projects their canvases to rectangles, asks Spread for the moves
 * and turns those into world offsets. home_ has to be taken in on_start, before a layout has moved
 * the label.
 */
#include "game/track/LockAtUI.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace {

// Strict comparisons: spans 0..10 and 10..20 only touch, so they do not share a column.
bool OverlapX(const eng::Rect& a, const eng::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x;
}

eng::Rect Moved(const eng::Rect& r, eng::vec2 by) { return {r.min + by, r.max + by}; }

}  // namespace

void LockAtUI::on_start() {
  if (!cameraTr)
    if (eng::Camera* camera = eng::main_camera(world())) cameraTr = camera->object();
  home_ = object()->local_position();
  started_ = true;
}

void LockAtUI::on_late_step() {
  if (eng::Object* camera = cameraTr) object()->look_at(camera->position());
  std::vector<LockAtUI*> labels = world().find_objects_of_type<LockAtUI>();
  // A label that has not started still has a zero home_, and laying it out would send it to its
  // parent's origin.
  std::erase_if(labels, [](const LockAtUI* l) {
    return !l->started_ || !l->enabled() || !l->object()->active_in_hierarchy();
  });
  if (!labels.empty() && labels.front() == this) LayOut(world(), labels);
}

std::vector<eng::vec2> LockAtUI::Spread(const std::vector<eng::Rect>& rects,
                                        const eng::Rect& bounds) {
  const size_t n = rects.size();
  std::vector<eng::Rect> r = rects;
  // Into the bounds across, first: that decides which labels share a column.
  for (eng::Rect& x : r) {
    // With a height of 40 the margin is 10, so a picture 0..800 wide leaves 10..790. A label wider
    // than those 780 pixels is centred, since it cannot respect both sides.
    const float margin = kEdgeMargin * x.height();
    const float lo = bounds.min.x + margin, hi = bounds.max.x - margin;
    if (x.width() > hi - lo)
      x = Moved(x, {(lo + hi) * 0.5f - x.center().x, 0.0f});
    else if (x.min.x < lo)
      x = Moved(x, {lo - x.min.x, 0.0f});
    else if (x.max.x > hi)
      x = Moved(x, {hi - x.max.x, 0.0f});
  }
  // From the lowest up, each goes above every lower one it would overlap.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  // Stable, so labels at the same height keep their input order and the later one is lifted.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return r[a].center().y < r[b].center().y; });
  for (size_t k = 0; k < n; ++k) {
    eng::Rect& x = r[order[k]];
    // Lifting x over one label can bring it against another that was already checked, so the scan
    // repeats until a pass moves nothing.
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t j = 0; j < k; ++j) {
        const eng::Rect& below = r[order[j]];
        const float gap = kGap * std::max(x.height(), below.height());
        if (OverlapX(x, below) && x.min.y < below.max.y + gap && below.min.y < x.max.y + gap) {
          // Two labels 20 high, the lower at 100..120 and x at 110..130: the gap is 3, so x moves
          // up to 123..143.
          x = Moved(x, {0.0f, below.max.y + gap - x.min.y});
          moved = true;
        }
      }
    }
  }
  // From the top down, each stays under the top edge and under every higher one beside it.
  for (size_t k = n; k-- > 0;) {
    eng::Rect& x = r[order[k]];
    float ceiling = bounds.max.y - kEdgeMargin * x.height();
    for (size_t j = k + 1; j < n; ++j) {
      const eng::Rect& above = r[order[j]];
      if (OverlapX(x, above))
        ceiling = std::min(ceiling, above.min.y - kGap * std::max(x.height(), above.height()));
    }
    if (x.max.y > ceiling) x = Moved(x, {0.0f, ceiling - x.max.y});
  }
  // And over the bottom edge, where the screen has room for them all.
  for (eng::Rect& x : r) {
    // Labels are raised singly here, without looking at their neighbours, so a column taller than
    // the picture can still overlap at the bottom.
    const float floor = bounds.min.y + kEdgeMargin * x.height();
    if (x.min.y < floor) x = Moved(x, {0.0f, floor - x.min.y});
  }
  std::vector<eng::vec2> moves(n);
  for (size_t i = 0; i < n; ++i) moves[i] = r[i].min - rects[i].min;
  return moves;
}

void LockAtUI::LayOut(eng::World& world, const std::vector<LockAtUI*>& labels) {
  const eng::Input& in = world.input();
  eng::CameraView view;
  if (!eng::main_camera_view(world, in.screen_width(), in.screen_height(), &view)) return;
  // Where each label shows with its runner, as the UI renderer places world-space canvases.
  struct Placed {
    eng::Object* label;
    float px_per_unit;
  };
  std::vector<Placed> placed;
  std::vector<eng::Rect> rects;
  for (LockAtUI* l : labels) {
    eng::Object* o = l->object();
    // Starting from home_ keeps last frame's move from adding to this one. It comes before the
    // checks, so a label skipped below is left at home.
    o->set_local_position(l->home_);
    const eng::Canvas* canvas = o->get<eng::Canvas>();
    eng::ScreenPoint at;
    if (!canvas || !canvas->world_space() || !view.camera->draws_layer(o->layer()) ||
        !eng::project_to_screen(view, o->position(), &at) || at.px_per_unit <= 0.0f)
      continue;
    const eng::vec3 s = o->world_scale();
    const eng::Rect local = canvas->local_rect();
    // Absolute scale keeps min below max when an object is mirrored by a negative scale.
    const eng::vec2 scale = eng::vec2(std::abs(s.x), std::abs(s.y)) * at.px_per_unit;
    rects.push_back({at.position + local.min * scale, at.position + local.max * scale});
    placed.push_back({o, at.px_per_unit});
  }
  if (placed.empty()) return;
  const eng::Rect bounds{
      {static_cast<float>(view.x), static_cast<float>(view.y)},
      {static_cast<float>(view.x + view.width), static_cast<float>(view.y + view.height)}};
  const std::vector<eng::vec2> moves = Spread(rects, bounds);
  // A pixel across the screen is 1 / px_per_unit along the camera's right, one up along its up.
  const eng::Object& camera = *view.camera->object();
  // placed and moves share their index. A move of 30 pixels up at 60 pixels per unit becomes 0.5
  // units along the camera's up.
  for (size_t i = 0; i < placed.size(); ++i) {
    if (moves[i] == eng::vec2(0.0f)) continue;
    eng::Object* label = placed[i].label;
    label->set_position(label->position() +
                        (camera.right() * moves[i].x + camera.up() * moves[i].y) /
                            placed[i].px_per_unit);
  }
}
