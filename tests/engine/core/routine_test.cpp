/*
 * Runs coroutines on a component and checks on which frame each part of them executes. The host's
 * routines mark their steps with the current frame number, and the tests start, await and stop
 * them while stepping the world. A routine runs at once up to its first wait, then the world's
 * scheduler resumes it during later frames. Its life is tied to the owning object: deactivating or
 * destroying that object ends it, while disabling the component doesn't.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "probe.h"

namespace eng::test {
namespace {

using Lines = std::vector<std::string>;

// Records the frame on which each step of its routines ran.
class Host : public Component {
  ENG_COMPONENT(Host)
 public:
  Lines log;
  // Entries read "step@frame". The count is 0 until the world's first frame, so a routine started
  // before then marks "begin@0".
  void mark(const std::string& s) {
    log.push_back(s + "@" + std::to_string(world().time().frame_count()));
  }

  Routine Seconds(double s) {
    mark("begin");
    co_await wait_seconds(s);
    mark("end");
  }
  Routine RealSeconds(double s) {
    mark("begin");
    co_await wait_real_seconds(s);
    mark("end");
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      mark("f" + std::to_string(i));
      co_await next_frame();
    }
    mark("done");
  }
  // The second wait is made while end-of-frame routines are being resumed, the case where a
  // careless loop would run it again in the same frame.
  Routine EndOfFrameTwice() {
    mark("a");
    co_await end_of_frame();
    mark("b");
    co_await end_of_frame();
    mark("c");
  }
  Routine Child(int frames) {
    mark("child");
    for (int i = 0; i < frames; ++i) co_await next_frame();
    mark("child-end");
  }
  // Awaiting a routine directly makes it a nested part of this one, so stopping the parent stops
  // the child too.
  Routine Parent(int child_frames) {
    mark("parent");
    co_await Child(child_frames);
    mark("parent-end");
  }
  // Waits through a handle instead. The other routine stays independent: it isn't stopped with
  // this one, and being stopped counts as its end.
  Routine WaitOther(RoutineHandle h) {
    co_await wait_for(h);
    mark("other-ended");
  }
  Routine Forever() {
    for (;;) co_await next_frame();
  }
  // Deactivating the object ends its routines, but this one is still executing. The body therefore
  // runs on to its next wait and isn't resumed from there.
  Routine StopsItsOwnObject() {
    mark("before");
    object()->set_active(false);
    mark("still-running-until-wait");
    co_await next_frame();
    mark("never");
  }
};

// Each test gets a fresh world, with the host already active and the frame count at 0.
struct Fixture : ::testing::Test {
  World w;
  Host* host = w.create_object("host")->add<Host>();
};

TEST_F(Fixture, BodyRunsAtOnceUpToTheFirstWait) {
  // Moves the count to 1 first, so "f0@1" shows that the body ran inside start_routine and didn't
  // wait for frame 2.
  w.frame(kFrame);
  host->start_routine(host->Frames(2));
  EXPECT_EQ(host->log, Lines{"f0@1"});
  run_frames(w, 3);
  EXPECT_EQ(host->log, (Lines{"f0@1", "f1@2", "done@3"}));
}

TEST_F(Fixture, SecondsWaitsCountScaledTimeFromTheNextFrame) {
  struct Case {
    double seconds;
    float scale;
    const char* end;
  };
  // At 60 frames a second, 2 s ends on frame 120, and so does 1 s at half speed. A wait of zero
  // still costs a frame, and one of exactly 1/60 s ends on that same first frame.
  for (const Case& c : {Case{2.0, 1.0f, "end@120"}, Case{0.0, 1.0f, "end@1"},
                        Case{1.0 / 60.0, 1.0f, "end@1"}, Case{1.0, 0.5f, "end@120"}}) {
    World fresh;
    Host* h = fresh.create_object("h")->add<Host>();
    fresh.time().set_time_scale(c.scale);
    h->start_routine(h->Seconds(c.seconds));
    // Runs a little past the longest wait, so a late end shows up as a wrong frame and not as a
    // missing entry.
    run_frames(fresh, 130);
    ASSERT_EQ(h->log.size(), 2u) << c.seconds;
    EXPECT_EQ(h->log[1], c.end) << c.seconds << " s at scale " << c.scale;
  }
}

TEST_F(Fixture, ScaledWaitsStandStillAtTimeScaleZeroWhileRealWaitsRun) {
  Host* other = w.create_object("other")->add<Host>();
  w.time().set_time_scale(0.0f);
  host->start_routine(host->Seconds(0.5));
  other->start_routine(other->RealSeconds(0.5));
  run_frames(w, 200);
  EXPECT_EQ(host->log, Lines{"begin@0"});
  EXPECT_EQ(other->log, (Lines{"begin@0", "end@30"}));
  w.time().set_time_scale(1.0f);
  run_frames(w, 30);
  // The real wait took 0.5 * 60 = 30 frames. The scaled one gained nothing in 200 frames and needs
  // its full 30 afterwards, ending on 230.
  EXPECT_EQ(host->log, (Lines{"begin@0", "end@230"}));
}

TEST_F(Fixture, EndOfFrameRunsAfterLateStepsAndAWaitMadeThereGoesToTheNextFrame) {
  host->start_routine(host->EndOfFrameTwice());
  w.frame(kFrame);
  EXPECT_EQ(host->log, (Lines{"a@0", "b@1"}));
  w.frame(kFrame);
  EXPECT_EQ(host->log, (Lines{"a@0", "b@1", "c@2"}));
}

TEST_F(Fixture, AwaitingARoutineWaitsForItsEnd) {
  host->start_routine(host->Parent(2));
  EXPECT_EQ(host->log, (Lines{"parent@0", "child@0"}));
  run_frames(w, 2);
  // The child resumes on frames 1 and 2. Its end and the parent's carry the same number, so no
  // frame is lost in handing control back.
  EXPECT_EQ(host->log, (Lines{"parent@0", "child@0", "child-end@2", "parent-end@2"}));

  host->log.clear();
  host->start_routine(host->Parent(0));
  EXPECT_EQ(host->log, (Lines{"parent@2", "child@2", "child-end@2", "parent-end@2"}))
      << "a child that never waits lets the parent go straight on";
}

TEST_F(Fixture, StoppingByHandleAndWaitingForAStoppedRoutine) {
  RoutineHandle forever = host->start_routine(host->Forever());
  host->start_routine(host->WaitOther(forever));
  run_frames(w, 3);
  EXPECT_TRUE(forever.running());
  host->stop_routine(forever);
  EXPECT_FALSE(forever.valid());
  w.frame(kFrame);
  // The stop came after frame 3, and the waiter notices it when it is next resumed, on frame 4.
  // With both gone the scheduler is empty.
  EXPECT_EQ(host->log, Lines{"other-ended@4"});
  EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Fixture, StoppingARoutineStopsWhatItAwaitsNestedButNotWhatItWaitsFor) {
  RoutineHandle parent = host->start_routine(host->Parent(10));
  // Parent and nested child count as two routines.
  EXPECT_EQ(w.scheduler().count(), 2u);
  host->stop_routine(parent);
  EXPECT_EQ(w.scheduler().count(), 0u) << "the nested child is part of its parent";

  RoutineHandle independent = host->start_routine(host->Forever());
  RoutineHandle waiter = host->start_routine(host->WaitOther(independent));
  host->stop_routine(waiter);
  EXPECT_TRUE(independent.running());
}

TEST_F(Fixture, RoutinesSurviveDisablingButEndWithTheObject) {
  host->start_routine(host->Frames(5));
  host->set_enabled(false);
  run_frames(w, 2);
  // "f0" is marked at the start and two frames add "f1" and "f2", which makes 3.
  EXPECT_EQ(host->log.size(), 3u) << "a disabled component's routines go on";
  host->object()->set_active(false);
  // Reactivating at once mustn't bring the routine back, so the log stays at 3 through the next
  // frames.
  host->object()->set_active(true);
  run_frames(w, 5);
  EXPECT_EQ(host->log.size(), 3u) << "deactivation ends them for good";
  EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Fixture, StartingOnAnInactiveObjectIsRefused) {
  LogCapture cap;
  host->object()->set_active(false);
  // Calling Frames only makes the routine; its body runs when it is started. A refused start
  // therefore leaves the log empty, returns an invalid handle and writes one line to the engine
  // log.
  RoutineHandle h = host->start_routine(host->Frames(1));
  EXPECT_FALSE(h.valid());
  EXPECT_TRUE(host->log.empty());
  EXPECT_EQ(cap.lines().size(), 1u);
}

TEST_F(Fixture, ARoutineThatDeactivatesItsObjectStopsAtItsNextWait) {
  host->start_routine(host->StopsItsOwnObject());
  // Switched on again before a frame has passed; the routine must still be dropped rather than
  // resume at its wait.
  host->object()->set_active(true);
  run_frames(w, 3);
  EXPECT_EQ(host->log, (Lines{"before@0", "still-running-until-wait@0"}));
  EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(Fixture, DestroyingTheOwnerEndsItsRoutines) {
  host->start_routine(host->Forever());
  host->start_routine(host->Seconds(10));
  w.destroy(host->object());
  // The destroy takes effect at the end of this frame and must clear both a frame wait and a timed
  // one.
  w.frame(kFrame);
  EXPECT_EQ(w.scheduler().count(), 0u);
}

}  // namespace
}  // namespace eng::test
