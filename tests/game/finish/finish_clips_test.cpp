// The finish clips on the generated body, driven by the runner's own controller: the climb, the
// trophy and the win reach their states from the run, the trophy clip calls the trophy holder's
// two events in order, the win ends in the dance "DanceIndex" names, and the poses do what they
// say: the pick-up squats with the hands low before lifting them over the head, the win's leap
// leaves the ground, and every finish pose keeps the feet on or above the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/named_event.h"
#include "tests/game/runner_clips/runner_clips_fixture.h"

namespace eng::test {
namespace {

// Stands in for the trophy holder: records its events with the time they came.
class TrophyEvents : public Component {
  ENG_COMPONENT(TrophyEvents)
 public:
  std::vector<std::string> fired;
  std::vector<double> at;
  bool on_named_event(const NamedEvent& e) override {
    if (e.name != "PickUpTrophy" && e.name != "StartElevator") return false;
    fired.emplace_back(e.name);
    at.push_back(world().time().time());
    return true;
  }
};

class FinishClips : public RunnerBodyFixture<TrophyEvents> {
 protected:
  vec3 handsMiddle() { return (bone("hand.L")->position() + bone("hand.R")->position()) * 0.5f; }
  float lowestFoot() {
    return std::min(bone("foot.L")->position().y, bone("foot.R")->position().y);
  }
  // The feet's height in the rest pose, where they stand on the ground.
  float restFeet() {
    animator->play("Idle");
    frames(0.1f);
    return lowestFoot();
  }
};

TEST_F(FinishClips, TheClimbTheTrophyAndTheWinComeFromTheRunAndTheWinEndsInItsDance) {
  for (int dance = 1; dance <= 5; ++dance) {
    SCOPED_TRACE(dance);
    animator->set_bool("Stairs", false);
    animator->set_bool("RunB", true);
    animator->play("Run");
    frames(0.3f);
    animator->set_trigger("StairsRun");
    animator->set_bool("Stairs", true);
    frames(0.5f);
    EXPECT_EQ(animator->current_state_name(), "Stairs Run");
    // A runner let go on the stairs keeps climbing.
    animator->set_bool("RunB", false);
    animator->set_trigger("Idle");
    frames(0.5f);
    EXPECT_EQ(animator->current_state_name(), "Stairs Run");

    // Stopped short of the top: the win, then the dance drawn at the finish.
    animator->set_integer("DanceIndex", dance);
    animator->set_trigger("Win");
    frames(0.5f);
    EXPECT_EQ(animator->current_state_name(), "Win");
    frames(1.5f);
    EXPECT_EQ(animator->current_state_name(), "Dance " + std::to_string(dance));
    frames(3.0f);
    EXPECT_EQ(animator->current_state_name(), "Dance " + std::to_string(dance)) << "it loops";
  }

  // The flag alone takes a running runner onto the stairs too.
  animator->set_bool("RunB", true);
  animator->play("Run");
  frames(0.3f);
  EXPECT_EQ(animator->current_state_name(), "Stairs Run");
  animator->set_trigger("Pick Up Trophy");
  frames(0.4f);
  EXPECT_EQ(animator->current_state_name(), "Pick Up Trophy");
  frames(3.0f);
  EXPECT_EQ(animator->current_state_name(), "Trophy Hold");
  EXPECT_EQ(events->fired, (std::vector<std::string>{"PickUpTrophy", "StartElevator"}));
  ASSERT_EQ(events->at.size(), 2u);
  EXPECT_GT(events->at[1] - events->at[0], 0.8) << "the cup is up before the podium rises";
}

TEST_F(FinishClips, ThePickUpReachesLowForTheCupThenLiftsItOverTheHead) {
  const float ground = restFeet();
  const float restHead = bone("spine.006")->position().y;
  animator->set_trigger("Pick Up Trophy");
  float lowestHands = 1e9f, lowestHead = 1e9f, groundMiss = 0.0f;
  float handsAtPickUp = 0.0f, handsAtLift = 0.0f;
  for (int i = 0; i < static_cast<int>(2.6f / kFrame); ++i) {
    const size_t before = events->fired.size();
    world.frame(kFrame);
    lowestHands = std::min(lowestHands, handsMiddle().y);
    lowestHead = std::min(lowestHead, bone("spine.006")->position().y);
    groundMiss = std::max(groundMiss, std::abs(lowestFoot() - ground));
    if (events->fired.size() > before) {
      if (events->fired.back() == "PickUpTrophy") handsAtPickUp = handsMiddle().y;
      if (events->fired.back() == "StartElevator") handsAtLift = handsMiddle().y;
    }
  }
  EXPECT_LT(lowestHead, restHead - 0.25f) << "a real bend";
  EXPECT_LT(handsAtPickUp, 1.1f) << "the hands are down at the cup when they take it";
  EXPECT_LT(lowestHands, 1.0f);
  EXPECT_GT(handsAtLift, bone("spine.006")->position().y + 0.3f) << "up over the head";
  EXPECT_LT(groundMiss, 0.02f) << "the feet stay on the podium";
  // Held up for as long as the podium rises.
  frames(2.0f);
  EXPECT_GT(handsMiddle().y, bone("spine.006")->position().y + 0.3f);
}

TEST_F(FinishClips, TheWinLeavesTheGroundAndNoFinishPoseSinksIntoIt) {
  const float ground = restFeet();
  struct Clip {
    const char* state;
    float seconds;
    bool leaves;  // a jump in it leaves the ground
  };
  for (const Clip& c :
       {Clip{"Win", 1.3f, true}, Clip{"Stairs Run", 1.2f, false}, Clip{"Trophy Hold", 2.0f, false},
        Clip{"Dance 1", 2.4f, false}, Clip{"Dance 2", 2.0f, false}, Clip{"Dance 3", 1.6f, false},
        Clip{"Dance 4", 1.8f, true}, Clip{"Dance 5", 1.6f, false}}) {
    SCOPED_TRACE(c.state);
    ASSERT_TRUE(animator->play(c.state));
    float lowest = 1e9f, highest = -1e9f, arms = 0.0f;
    for (int i = 0; i < static_cast<int>(c.seconds / kFrame); ++i) {
      world.frame(kFrame);
      lowest = std::min(lowest, lowestFoot());
      highest = std::max(highest, lowestFoot());
      arms = std::max(arms, handsMiddle().y - bone("spine.006")->position().y);
    }
    EXPECT_GT(lowest, ground - 0.06f) << "never through the floor";
    if (c.leaves) {
      EXPECT_GT(highest, ground + 0.15f) << "both feet off the ground";
    }
    if (std::string(c.state) == "Win") {
      EXPECT_GT(arms, 0.3f) << "arms flung up";
    }
  }
}

}  // namespace
}  // namespace eng::test
