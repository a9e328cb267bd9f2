/*
 * Registers small scenes on a world and checks what loading, reloading, restarting and background
 * loading keep or remove. A load is only requested by the call and takes place at the end of a
 * frame, where the old scene's objects and routines go and the builder makes the new ones. Objects
 * marked to be kept survive a load but not a restart, which leaves the assets alone. The fixture
 * boots scene 0 first, so each test begins with one scene built.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace eng::test {
namespace {

class Marker : public Component {
  ENG_COMPONENT(Marker)
 public:
  std::string label;
  // Each new marker overwrites it, so it names the latest one created. It reads as absent once
  // that marker is destroyed.
  static inline Ref<Marker> last;  // a single instance reached through a static
  void on_create() override { last = this; }
  Routine Forever() {
    for (;;) co_await next_frame();
  }
};

struct Scenes : ::testing::Test {
  World w;
  int builds = 0;
  void SetUp() override {
    // Each builder copies its index but reaches the fixture through this, so the shared build
    // count covers every scene.
    for (int i = 0; i < 3; ++i)
      w.register_scene(i, "scene" + std::to_string(i), [this, i](World& world) {
        ++builds;
        Object* o = world.create_object("in scene " + std::to_string(i));
        o->add<Marker>()->label = "scene";
        world.create_object("child", o);
      });
    // Builds scene 0 at once, without a frame, so the build count is already 1 when a test body
    // starts.
    w.boot(0);
  }
};

TEST_F(Scenes, ALoadReplacesEverythingButTheSurvivors) {
  Object* keeper = w.create_object("keeper");
  Object* kept_child = w.create_object("kept child", keeper);
  keeper->add<Marker>()->label = "keeper";
  w.keep_across_loads(kept_child);  // marks its root
  Marker* in_scene = w.find_object("in scene 0")->get<Marker>();
  // One routine on an object that will go and one on an object that stays, so the count after the
  // load shows which was ended.
  in_scene->start_routine(in_scene->Forever());
  keeper->get<Marker>()->start_routine(keeper->get<Marker>()->Forever());
  Ref<Object> old_scene_obj(w.find_object("in scene 0"));

  w.load_scene(1);
  EXPECT_EQ(w.active_scene(), 0) << "the load waits for the end of the frame";
  w.frame(kFrame);
  EXPECT_EQ(w.active_scene(), 1);
  EXPECT_FALSE(old_scene_obj);
  EXPECT_NE(w.find_object("keeper"), nullptr);
  EXPECT_NE(w.find_object("kept child"), nullptr);
  EXPECT_EQ(w.scheduler().count(), 1u) << "the survivor's routine goes on, the scene's ends";
  EXPECT_EQ(w.find_first<Marker>()->label, "keeper")
      << "finds follow creation order: the survivor first";
  // The new scene's marker was created after the keeper's, so it is the one the static holds.
  EXPECT_EQ(Marker::last->label, "scene");
  EXPECT_EQ(w.time().scene_time(), 0.0);
}

TEST_F(Scenes, ARestartLeavesOnlyTheAssetsAndStartsTheClockOver) {
  Object* keeper = w.create_object("keeper");
  keeper->add<Marker>()->label = "keeper";
  w.keep_across_loads(keeper);
  keeper->get<Marker>()->start_routine(keeper->get<Marker>()->Forever());
  Object* asset = w.create_asset("template");
  asset->add<Marker>()->label = "template";
  // Moves the scale, clock and frame count away from their starting values, so the checks after
  // the restart mean something.
  w.time().set_time_scale(0.5f);
  run_frames(w, 5);
  // Left pending on purpose: the restart has to cancel it, or the next frame would bring scene 1
  // in.
  w.load_scene(1);

  // Acts at once, unlike a load. Afterwards no scene is active, which reads as -1, and only the
  // asset is left.
  w.restart();
  EXPECT_EQ(w.find_object("keeper"), nullptr) << "survivors go too";
  EXPECT_EQ(w.find_object("in scene 0"), nullptr);
  EXPECT_EQ(w.scheduler().count(), 0u);
  EXPECT_EQ(w.asset_roots(), std::vector<Object*>{asset});
  EXPECT_EQ(w.active_scene(), -1);
  EXPECT_EQ(w.time().frame_count(), 0u);
  EXPECT_EQ(w.time().time(), 0.0);
  EXPECT_EQ(w.time().unscaled_time(), 0.0);
  EXPECT_EQ(w.time().time_scale(), 1.0f);
  // The pending load went with everything else; a boot starts the world over.
  w.frame(kFrame);
  EXPECT_EQ(w.active_scene(), -1);
  w.boot(2);
  EXPECT_EQ(w.active_scene(), 2);
  EXPECT_NE(w.find_object("in scene 2"), nullptr);
}

TEST_F(Scenes, StaticReferencesClearWhenTheirSceneGoes) {
  EXPECT_TRUE(Marker::last);
  // Registering index 2 again replaces its builder with one that makes no marker; otherwise the
  // new scene would fill the static again.
  w.register_scene(2, "empty", [](World&) {});
  w.load_scene(2);
  w.frame(kFrame);
  EXPECT_FALSE(Marker::last);
}

TEST_F(Scenes, BackgroundLoadHoldsActivationUntilAllowed) {
  // With false the load becomes ready in the background but is held there, so scene 0 stays active
  // however many frames pass.
  auto load = w.load_scene_async(1, false);
  ASSERT_TRUE(load);
  EXPECT_FALSE(load->is_ready());
  run_frames(w, 10);
  EXPECT_EQ(w.active_scene(), 0);
  EXPECT_TRUE(load->is_ready());
  EXPECT_FALSE(load->is_done());
  // Permission alone changes nothing yet; the switch happens in the next frame, and only then is
  // the load done.
  load->set_allow_activation(true);
  w.frame(kFrame);
  EXPECT_EQ(w.active_scene(), 1);
  EXPECT_TRUE(load->is_done());
  // One build from the boot and one from this load, so the frames spent waiting built nothing
  // extra.
  EXPECT_EQ(builds, 2);
}

TEST_F(Scenes, ReloadBuildsTheActiveSceneAgain) {
  w.reload_scene();
  w.frame(kFrame);
  EXPECT_EQ(w.active_scene(), 0);
  EXPECT_EQ(builds, 2);
  // The rebuilt scene has one marker of its own, so finding just one shows that the old scene's
  // marker is gone.
  EXPECT_EQ(w.find_objects_of_type<Marker>().size(), 1u);
}

}  // namespace
}  // namespace eng::test
