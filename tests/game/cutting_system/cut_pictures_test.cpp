// What a player sees of a cut, drawn: the game's runner from the side,
// before a blade, the frame it is cut in two (the cap shows on the cut
// surface), crawling on as its upper half, and whole again once it has
// regrown. Pictures are read by colour: the runner's body is purple, its cut
// surface pink.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/gl_context.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "game/cutting/MaskCutterController.h"
#include "tests/game/cutting_system/cutting_fixture.h"
#include "tests/machine_needs.h"

namespace cutting_test {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Pixels of the cut surface's pink, and the rows the body's purple spans.
  int pink = 0;
  int purple = 0;
  int top = -1, bottom = -1;  // rows from the top; -1 when nothing is purple
  int height_px() const { return top < 0 ? 0 : bottom - top + 1; }
};

Picture Read(int w, int h, std::vector<uint8_t> rgba) {
  Picture p{w, h, std::move(rgba)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Read back bottom row first.
      const size_t i =
          (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      const int r = p.rgba[i], g = p.rgba[i + 1], b = p.rgba[i + 2];
      if (r > 150 && b > 100 && r > b + 10 && g + 40 < r) ++p.pink;
      if (b > r + 15 && b > g + 60 && b > 90) {
        ++p.purple;
        if (p.top < 0) p.top = y;
        p.bottom = y;
      }
    }
  return p;
}

struct CutPictures : CuttingWorld {
  std::unique_ptr<eng::GlContext> context;
  std::unique_ptr<eng::FrameRenderer> renderer;
  static constexpr int kW = 240, kH = 320;

  bool OpenGl() {
    std::string why;
    context = eng::create_offscreen_context(kW, kH, &why);
    if (!context) {
      GTEST_LOG_(INFO) << "no offscreen GL context: " << why;
      return false;
    }
    EXPECT_TRUE(context->make_current());
    renderer = std::make_unique<eng::FrameRenderer>();
    std::string error;
    EXPECT_TRUE(renderer->init(&error)) << error;
    return true;
  }
  Picture Draw() {
    renderer->render(w, {kW, kH});
    std::vector<uint8_t> rgba;
    context->read_rgba(rgba);
    return Read(kW, kH, std::move(rgba));
  }
};

TEST_F(CutPictures, ARunnerCutInTwoShowsItsCapCrawlsOnAndRegrowsWhole) {
  if (!OpenGl()) HOLDRUN_SKIP_OR_FAIL() << "no offscreen GL context";
  PersScript* player = RunnerInSlot(1);
  ASSERT_NE(player, nullptr);
  // The name label would cover the head; the other runners stand out of the picture.
  for (int k : {0, 1, 2})
    if (PersScript* p = RunnerInSlot(k); p && p->playerIndication)
      p->playerIndication->set_active(false);
  const eng::vec3 feet = player->object()->position();
  eng::Object* cam = w.create_object("Side Camera");
  cam->set_position(feet + eng::vec3(-3.2f, 1.6f, 0.6f));
  cam->look_at(feet + eng::vec3(0.0f, 0.85f, 0.0f));
  auto* camera = cam->add<eng::Camera>();
  camera->background = eng::Color(0.85f, 0.9f, 0.85f, 1.0f);
  camera->field_of_view = 50.0f;
  camera->near_clip = 0.1f;
  camera->far_clip = 50.0f;
  w.create_object("Light")->add<eng::Light>()->object()->set_forward(eng::vec3(0.4f, -1.0f, 0.3f));
  for (int k : {0, 2})
    if (PersScript* p = RunnerInSlot(k)) p->object()->set_active(false);
  Frames(2);

  const Picture whole = Draw();
  ASSERT_GT(whole.purple, 500) << "the runner is in the picture";
  EXPECT_LT(whole.pink, 5) << "nothing is cut yet";

  // A bot's revive time; the player's comes from its upgrades.
  player->SetNewReviveTime(3.0f, false);
  // A blade through the waist: the legs drop away, the upper half is kept and crawls.
  Blade blade = MakeBlade(player, 1.0f);
  blade.cutter->CuttedImpulseDirection = CuttedImpulseDirection::DoNotThrow;
  Touch(blade, player);
  Frames(1);
  PersScript* cut = RunnerInSlot(1);
  ASSERT_NE(cut, player) << "the kept half is a new runner";
  ASSERT_TRUE(cut->crowlB || cut->injuredB);
  const Picture justCut = Draw();
  EXPECT_GT(justCut.pink, 40) << "the cut surfaces show their cap";

  // A second later the upper half crawls: its body is far lower than the standing runner's.
  Frames(60);
  const Picture crawling = Draw();
  EXPECT_TRUE(cut->crowlB);
  ASSERT_GT(crawling.purple, 200) << "the upper half is still in the picture";
  EXPECT_LT(crawling.height_px(), whole.height_px() * 3 / 4)
      << "crawling spans " << crawling.height_px() << " rows, standing " << whole.height_px();

  // The wound mask rides on the kept half's skeleton and clips its body's materials while the
  // runner waits for its revive time.
  MaskCutterController* mask = cut->maskCutter;
  ASSERT_NE(mask, nullptr);
  ASSERT_NE(mask->positionParent.get(), nullptr);
  Frames(45);  // past the mask's start delay
  EXPECT_TRUE(mask->positionParent->is_child_of(cut->object()));
  EXPECT_LT(mask->maskPlanePosition.y, 50.0f) << "the mask is at the wound, not parked far away";
  const Picture waiting = Draw();
  EXPECT_GT(waiting.purple, 200);

  // Healed: whole and standing again, no cut surface left.
  for (int i = 0; i < 600 && RunnerInSlot(1)->injuredB; ++i) Frames(1);
  PersScript* healed = RunnerInSlot(1);
  ASSERT_FALSE(healed->injuredB);
  Frames(120);
  const Picture regrown = Draw();
  EXPECT_LT(regrown.pink, 5);
  EXPECT_GT(regrown.height_px(), whole.height_px() * 4 / 5)
      << "regrown spans " << regrown.height_px() << " rows, standing " << whole.height_px();
}

}  // namespace
}  // namespace cutting_test
