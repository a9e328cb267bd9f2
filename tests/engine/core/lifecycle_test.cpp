/*
 * Checks when a component's hooks run as objects are created, switched on and off, destroyed and
 * shut down. Probes write each hook to a journal, and the tests compare its lines after set calls
 * or frames. Create and enable run inside the call that makes a component active, whereas start
 * waits for the next frame and runs once. Destruction is put off to the end of the frame, after
 * which references read as absent.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace eng::test {
namespace {

using Lines = std::vector<std::string>;

TEST(Lifecycle, CreationRunsWhileDisabledAndStartWaitsForEnable) {
  World w;
  Journal j;
  Object* o = w.create_object("o");
  o->set_active(false);
  Probe* p = o->add<Probe>(&j, "p");
  p->set_enabled(false);
  p->log_frames = false;
  EXPECT_TRUE(j.lines.empty()) << "nothing runs while the object is inactive";

  // Creation depends only on the object being active, so it runs though the component is disabled;
  // enable and start need both.
  o->set_active(true);
  EXPECT_EQ(j.lines, Lines{"p.create"});
  run_frames(w, 3);
  EXPECT_EQ(j.lines, Lines{"p.create"}) << "a disabled component never starts";

  p->set_enabled(true);
  EXPECT_EQ(j.lines, (Lines{"p.create", "p.enable"}));
  w.frame(kFrame);
  EXPECT_EQ(j.lines, (Lines{"p.create", "p.enable", "p.start"}));
  // Going off and on again repeats the disable and enable hooks but not start.
  p->set_enabled(false);
  p->set_enabled(true);
  run_frames(w, 2);
  EXPECT_EQ(j.lines, (Lines{"p.create", "p.enable", "p.start", "p.disable", "p.enable"}))
      << "start runs once";
}

TEST(Lifecycle, StartComesBeforeFirstUpdateAndObjectsMadeDuringUpdatesStartNextFrame) {
  struct Spawner : Component {
    ENG_COMPONENT(Spawner)
   public:
    Journal* j = nullptr;
    bool spawned = false;
    void on_update() override {
      // Limits the spawner to one child, so the second frame's journal holds lines from that child
      // alone.
      if (spawned) return;
      spawned = true;
      j->add("spawn");
      world().create_object("child")->add<Probe>(j, "c");
    }
  };
  World w;
  // A zero fixed step turns physics off, so no physics line can come between start and the first
  // update.
  w.time().set_fixed_delta_time(0.0f);
  Journal j;
  Object* o = w.create_object("o");
  o->add<Spawner>()->j = &j;
  w.frame(kFrame);
  // The child is created and enabled inside the running update, but its start and first update are
  // left to the next frame.
  EXPECT_EQ(j.lines, (Lines{"spawn", "c.create", "c.enable"}));
  j.clear();
  w.frame(kFrame);
  ASSERT_GE(j.lines.size(), 2u);
  EXPECT_EQ(j.lines[0], "c.start");
  EXPECT_EQ(j.lines[1], "c.update");
}

TEST(Lifecycle, UpdatesFollowCreationOrder) {
  World w;
  Journal j;
  Object* b = w.create_object("b");
  Object* a = w.create_object("a");
  auto* pb = b->add<Probe>(&j, "b");
  auto* pa = a->add<Probe>(&j, "a");
  // A second component on the first object, added last. It must update after the other object's
  // probe, which shows that the order is that of component creation across the world, not object
  // by object.
  auto* pb2 = b->add<Probe>(&j, "b2");
  for (Probe* p : {pa, pb, pb2}) p->log_frames = true;
  // Lets the starts run first, so that the cleared journal then holds the lines of one ordinary
  // frame.
  w.frame(kFrame);
  j.clear();
  w.time().set_fixed_delta_time(0.0f);
  w.frame(kFrame);
  EXPECT_EQ(j.lines, (Lines{"b.update", "a.update", "b2.update", "b.late", "a.late", "b2.late"}));
}

TEST(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndReactivatingEnablesIt) {
  World w;
  Journal j;
  Object* root = w.create_object("root");
  Object* kid = w.create_object("kid", root);
  Object* off = w.create_object("off", root);
  // Off before its probe is added, so no hook has run on it yet. Create and enable both follow
  // when it is finally switched on at the end of the test.
  off->set_active(false);
  kid->add<Probe>(&j, "kid")->log_frames = false;
  off->add<Probe>(&j, "off")->log_frames = false;
  j.clear();
  root->set_active(false);
  EXPECT_EQ(j.lines, Lines{"kid.disable"});
  // Only the state in the hierarchy changes with the parent. The child's own flag stays set, which
  // is how it comes back when the parent does.
  EXPECT_FALSE(kid->active_in_hierarchy());
  EXPECT_TRUE(kid->active_self());
  root->set_active(true);
  EXPECT_EQ(j.lines, (Lines{"kid.disable", "kid.enable"}))
      << "an object that is itself off stays off";
  off->set_active(true);
  EXPECT_EQ(j.lines.back(), "off.enable");
  EXPECT_EQ(j.lines[j.lines.size() - 2], "off.create");
}

TEST(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndReferencesThenReadAbsent) {
  struct Killer : Component {
    ENG_COMPONENT(Killer)
   public:
    Ref<Object> victim;
    bool seen_after = false;
    void on_update() override {
      if (!victim) return;
      world().destroy(victim.get());
      // Reads the reference straight after the destroy call, in the same update, to show that the
      // object is still there.
      seen_after = victim.get() != nullptr;
    }
  };
  World w;
  Journal j;
  Object* v = w.create_object("victim");
  Object* kid = w.create_object("kid", v);
  kid->add<Probe>(&j, "kid")->log_frames = false;
  Ref<Object> ref(v), kid_ref(kid);
  auto* k = w.create_object("killer")->add<Killer>();
  // Set after the component was added, so the null check in on_update covers a killer without a
  // victim.
  k->victim = v;
  w.frame(kFrame);
  EXPECT_TRUE(k->seen_after) << "destroy is deferred";
  EXPECT_FALSE(ref);
  EXPECT_FALSE(kid_ref);
  // A dangling reference reads as absent but can still be told from one that was never set.
  EXPECT_TRUE(ref.is_dangling());
  // The child goes with its parent. It still gets its start in this frame, since starts come
  // before updates, then disable and destroy at the end.
  EXPECT_EQ((Lines{"kid.create", "kid.enable", "kid.start", "kid.disable", "kid.destroy"}),
            j.lines);
  EXPECT_EQ(w.find_object("victim"), nullptr);
}

TEST(Lifecycle, DelayedDestroyWaitsScaledSeconds) {
  World w;
  Object* o = w.create_object("o");
  Ref<Object> r(o);
  w.destroy(o, 1.0f);
  // One second is 60 frames: the object must outlive the 59th and be gone after the next.
  run_frames(w, 59);
  EXPECT_TRUE(r);
  w.frame(kFrame);
  EXPECT_FALSE(r);

  Object* p = w.create_object("p");
  Ref<Object> rp(p);
  w.destroy(p, 0.5f);
  w.time().set_time_scale(0.0f);
  run_frames(w, 100);
  EXPECT_TRUE(rp) << "scaled delay does not run at time scale 0";
  w.time().set_time_scale(1.0f);
  // The 100 frames at scale 0 used up none of the delay, so all of its 0.5 s, or 30 frames, is
  // still to run.
  run_frames(w, 30);
  EXPECT_FALSE(rp);
}

TEST(Lifecycle, DestroyingOneComponentLeavesTheRest) {
  World w;
  Journal j;
  Object* o = w.create_object("o");
  auto* a = o->add<Probe>(&j, "a");
  auto* b = o->add<Probe>(&j, "b");
  a->log_frames = b->log_frames = false;
  Ref<Probe> ra(a);
  w.destroy(a);
  // Destroying a component is deferred as well, so a frame has to pass before the reference
  // clears.
  w.frame(kFrame);
  EXPECT_FALSE(ra);
  EXPECT_EQ(o->get<Probe>(), b);
  EXPECT_EQ(o->components().size(), 1u);
}

TEST(Lifecycle, QuitReachesActiveComponentsOnce) {
  World w;
  Journal j;
  w.create_object("a")->add<Probe>(&j, "a")->log_frames = false;
  Object* off = w.create_object("off");
  off->add<Probe>(&j, "off");
  // Being inactive, this probe must get no quit hook. Its own disable line is dropped by the clear
  // below.
  off->set_active(false);
  j.clear();
  w.quit();
  // The second call must do nothing, so the journal holds a single quit line.
  w.quit();
  EXPECT_EQ(j.lines, Lines{"a.quit"});
}

}  // namespace
}  // namespace eng::test
