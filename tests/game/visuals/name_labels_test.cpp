// Runners' name labels on the screen: overlapping labels are spread apart vertically, labels at
// the edge of the picture are moved back inside it, and labels with room stay where their runners
// carry them. Spread is checked on rectangles alone, LockAtUI on world-space labels seen through a
// camera, as the UI renderer places them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/track/LockAtUI.h"

namespace {

using eng::Rect;
using eng::vec2;
using eng::vec3;

constexpr float kFrame = 1.0f / 60.0f;
const Rect kScreen{{0.0f, 0.0f}, {1080.0f, 2340.0f}};

Rect At(float x, float y, float w = 200.0f, float h = 60.0f) { return {{x, y}, {x + w, y + h}}; }
Rect Moved(const Rect& r, vec2 by) { return {r.min + by, r.max + by}; }

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
bool Inside(const Rect& r, const Rect& bounds) {
  return r.min.x >= bounds.min.x && r.max.x <= bounds.max.x && r.min.y >= bounds.min.y &&
         r.max.y <= bounds.max.y;
}

TEST(NameLabels, SpreadSeparatesOverlapsAndKeepsLabelsOnTheScreen) {
  struct Case {
    const char* what;
    std::vector<Rect> rects;
    std::vector<bool> stay;  // which may not move at all
  };
  const Case cases[] = {
      {"apart already", {At(100, 1000), At(600, 1000), At(100, 1300)}, {true, true, true}},
      {"on top of each other", {At(400, 1000), At(400, 1000)}, {true, false}},
      {"half over the one below", {At(400, 1000), At(480, 1030)}, {true, false}},
      {"three in a pile", {At(400, 1000), At(410, 1010), At(420, 1020)}, {true, false, false}},
      {"side by side, touching no one", {At(100, 1000), At(300, 1000)}, {true, true}},
      {"past the right edge", {At(1000, 1000)}, {false}},
      {"past the left edge and the bottom", {At(-150, -20)}, {false}},
      {"a pile against the top edge",
       {At(400, 2300), At(400, 2300), At(400, 2290)},
       {false, false, false}},
      {"wider than the screen", {At(-100, 1000, 1400)}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<vec2> moves = LockAtUI::Spread(c.rects, kScreen);
    ASSERT_EQ(moves.size(), c.rects.size());
    std::vector<Rect> after;
    for (size_t i = 0; i < c.rects.size(); ++i) {
      after.push_back(Moved(c.rects[i], moves[i]));
      if (c.stay[i]) {
        EXPECT_EQ(moves[i], vec2(0.0f)) << i;
      }
      // Only ever up or down, except to come back inside the screen across.
      if (c.rects[i].min.x >= 0.0f && c.rects[i].max.x <= kScreen.max.x) {
        EXPECT_EQ(moves[i].x, 0.0f) << i;
      }
    }
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i].width() <= kScreen.width()) {
        EXPECT_TRUE(Inside(after[i], kScreen)) << i;
      } else {
        EXPECT_NEAR(after[i].center().x, kScreen.center().x, 0.01f) << i;
      }
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(after[i], after[j])) << i << " " << j;
    }
  }
  // The lower of two stays; the higher one goes above it, with a gap.
  const std::vector<vec2> moves = LockAtUI::Spread({At(400, 1020), At(400, 1000)}, kScreen);
  EXPECT_EQ(moves[1], vec2(0.0f));
  EXPECT_NEAR(moves[0].y, 1060.0f + LockAtUI::kGap * 60.0f - 1020.0f, 1e-3f);
}

class Labels : public ::testing::Test {
 protected:
  Labels() {
    w.time().set_fixed_delta_time(kFrame);
    w.input().set_screen_size(1080, 2340);
    eng::Object* cam = w.create_object("Main Camera");
    cam->set_tag("MainCamera");
    camera = cam->add<eng::Camera>();
    camera->field_of_view = 60.0f;
  }

  // A runner with a name label 2.45 above its root, like the runner template's.
  eng::Object* Runner(const std::string& name, vec3 position) {
    eng::Object* root = w.create_object(name);
    root->set_position(position);
    eng::Object* label = w.create_object("PlayerIndication", root);
    label->set_local_position({0.0f, 2.45f, 0.0f});
    label->add<eng::RectTransform>()->size_delta = {1.5f, 0.44f};
    label->add<eng::Canvas>()->render_mode = eng::CanvasRenderMode::WorldSpace;
    label->add<LockAtUI>();
    return root;
  }

  // The label's rectangle on the 1080 x 2340 screen, as the UI renderer places it.
  Rect OnScreen(eng::Object* runner) {
    eng::Object* label = runner->find_deep("PlayerIndication");
    eng::CameraView view;
    eng::ScreenPoint at;
    EXPECT_TRUE(eng::main_camera_view(w, 1080, 2340, &view));
    EXPECT_TRUE(eng::project_to_screen(view, label->position(), &at));
    const vec2 half = vec2(1.5f, 0.44f) * 0.5f * at.px_per_unit;
    return {at.position - half, at.position + half};
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }

  eng::World w;
  eng::Camera* camera = nullptr;
};

TEST_F(Labels, RunnersSideBySideGetLabelsThatNeitherMergeNorLeaveTheScreen) {
  camera->object()->set_position({0.0f, 3.0f, -8.0f});
  camera->object()->look_at({0.0f, 2.0f, 4.0f});
  // The middle runner a little behind the left one, the right one at the screen's edge.
  eng::Object* left = Runner("Left", {-0.4f, 0.0f, 2.0f});
  eng::Object* middle = Runner("Middle", {0.2f, 0.0f, 3.0f});
  eng::Object* alone = Runner("Alone", {-6.0f, 0.0f, 30.0f});
  eng::Object* edge = Runner("Edge", {4.2f, 0.0f, 2.0f});
  Frames(2);
  const Rect l = OnScreen(left), m = OnScreen(middle), a = OnScreen(alone), e = OnScreen(edge);
  EXPECT_FALSE(Overlap(l, m));
  EXPECT_GT(m.min.y, l.max.y) << "the farther runner's label goes above";
  for (const Rect& r : {l, m, a, e}) EXPECT_TRUE(Inside(r, kScreen));
  EXPECT_GT(middle->find_deep("PlayerIndication")->local_position().y, 2.5f) << "lifted";
  EXPECT_LT(edge->find_deep("PlayerIndication")->local_position().x, -0.1f) << "pulled inside";
  // A label with room stays over its runner.
  EXPECT_EQ(alone->find_deep("PlayerIndication")->local_position(), vec3(0.0f, 2.45f, 0.0f));
  EXPECT_EQ(left->find_deep("PlayerIndication")->local_position(), vec3(0.0f, 2.45f, 0.0f));

  // The others hidden, the lifted label goes back over its runner.
  for (eng::Object* r : {left, alone, edge}) r->find_deep("PlayerIndication")->set_active(false);
  Frames(1);
  EXPECT_EQ(middle->find_deep("PlayerIndication")->local_position(), vec3(0.0f, 2.45f, 0.0f));
}

}  // namespace
