// The developer panel's layer: a press on one of its windows is the panel's alone (neither the
// UI's buttons under it nor the game see it), a press elsewhere is the game's, text fields take
// the keys, nothing runs while no panel wants to show; and its triangles are drawn over the UI,
// scaled from the screen they were laid out on to the target.
#include "engine/devui/dev_ui.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/ui/image.h"
#include "tests/engine/render/gl_test_support.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

// A 400 x 400 window at (100, 100) from the top left of the 1080 x 2340 screen, with a text field.
void SquareWindow() {
  ImGui::SetNextWindowPos(ImVec2(100, 100));
  ImGui::SetNextWindowSize(ImVec2(400, 400));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 1.0f, 0.0f, 1.0f));
  ImGui::Begin("##square", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
  static char text[16] = "";
  ImGui::InputText("##field", text, sizeof text);
  ImGui::End();
  ImGui::PopStyleColor();
}

// The screen point (pixels, y up) of a point of the ImGui screen (y down).
vec2 Up(float x, float y) { return {x, 2340.0f - y}; }

struct Layer : UiWorld {
  DevUi ui;
  bool shown = true;
  int clicks = 0;

  void SetUp() override {
    // A button over the whole screen, under the panel.
    button("Under", {0, 0}, {1080, 2340}, &clicks);
    install_ui(w);
    ui.wanted = [this] { return shown; };
    ui.set_font({26.0f, "", 0});
    ui.add_panel(SquareWindow);
    ui.install(w);
    frame();
  }
};

TEST_F(Layer, APressOnAPanelWindowIsThePanelsAlone) {
  ASSERT_FALSE(ui.draw_data()->empty());
  ASSERT_EQ(ui.draw_data()->images.size(), 1u) << "the font atlas";
  EXPECT_EQ(ui.draw_data()->display_size, vec2(1080, 2340));

  tap(Up(300, 300));
  EXPECT_EQ(clicks, 0) << "the button under the window gets nothing";
  down(Up(300, 300));
  EXPECT_TRUE(w.input().pointer_captured());
  EXPECT_FALSE(w.input().pointer_held());
  EXPECT_TRUE(ui.wants_pointer());
  up(Up(300, 300));
  frame();

  tap(Up(800, 1500));
  EXPECT_EQ(clicks, 1) << "elsewhere the press is the game's";
  down(Up(800, 1500));
  EXPECT_FALSE(w.input().pointer_captured());
  EXPECT_TRUE(w.input().pointer_held());
  up(Up(800, 1500));
}

TEST_F(Layer, ATextFieldTakesTheKeysWhileItHasTheFocus) {
  // The field is the window's first item, in its top row.
  tap(Up(200, 125));
  frame();
  w.input().queue_key(Key::Space, true);
  frame();
  EXPECT_FALSE(w.input().key_held(Key::Space));
  EXPECT_TRUE(w.input().raw_key_held(Key::Space));
  w.input().queue_key(Key::Space, false);
  frame();
  tap(Up(800, 1500));  // focus elsewhere
  w.input().queue_key(Key::Space, true);
  frame();
  EXPECT_TRUE(w.input().key_down(Key::Space));
}

TEST_F(Layer, NothingRunsWhileNoPanelWantsToShow) {
  shown = false;
  frame();
  EXPECT_TRUE(ui.draw_data()->empty());
  tap(Up(300, 300));
  EXPECT_EQ(clicks, 1) << "no window, so the button under it is pressed";
}

struct OverTheFrame : render_test::GlTest {};

TEST_F(OverTheFrame, ThePanelIsDrawnLastOverTheUiAndScaledToTheTarget) {
  OPEN_OR_SKIP(540, 1170);
  World w;
  w.input().set_screen_size(1080, 2340);
  Object* canvas = w.create_object("Canvas");
  canvas->add<RectTransform>();
  canvas->add<Canvas>();
  RectTransform* full = add_rect(w, canvas, "Red", {0, 0}, {1080, 2340});
  full->object()->add<Image>()->color = Color(1, 0, 0, 1);
  DevUi ui;
  ui.wanted = [] { return true; };
  ui.add_panel(SquareWindow);
  ui.install(w);
  w.frame(kFrame);
  renderer_->top_overlay = [&ui] { return ui.draw_data(); };
  const render_test::Frame f = draw(w);
  // The target is half the screen: the window's middle (300, 300) lands at (150, 150).
  const std::array<int, 4> inside = f.at(150, 200);
  EXPECT_LT(inside[0], 40);
  EXPECT_GT(inside[1], 215) << "the window over the red UI";
  const std::array<int, 4> outside = f.at(400, 900);
  EXPECT_GT(outside[0], 215);
  EXPECT_LT(outside[1], 40) << "the UI where there is no window";
  EXPECT_GT(renderer_->stats().draw_calls, renderer_->stats().ui_draw_calls);
}

}  // namespace
}  // namespace eng::test
