// The runner's injury clips on the generated body, driven by the runner's own controller: the
// injury flags and triggers reach their states and healing brings the run back; the hits end in a
// crawl through CrowlAfterHit and the getting-up clips end the revive with EndRevive; the crawl's
// hips travel (what moves a crawling runner) comes at the rate the runner expects; the poses lie,
// crawl and stand where they should; and the regeneration clips pop their bones back to full size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/core/named_event.h"
#include "tests/game/runner_clips/runner_clips_fixture.h"

namespace eng::test {
namespace {

// Stands in for the runner's handlers: records the events and, like the runner, starts crawling
// at the end of a hit.
class Events : public Component {
  ENG_COMPONENT(Events)
 public:
  std::vector<std::string> fired;
  bool on_named_event(const NamedEvent& e) override {
    if (e.name != "CrowlAfterHit" && e.name != "EndRevive") return false;
    fired.emplace_back(e.name);
    if (e.name == "CrowlAfterHit") object()->get<Animator>()->set_bool("CrowlB", true);
    return true;
  }
};

class RunnerClips : public RunnerBodyFixture<Events> {
 protected:
  // A clip's pose at time t, sampled on the body by a clip player of its own.
  void pose(const std::string& clip, float t) {
    animator->set_enabled(false);
    auto* player = body->get<ClipPlayer>();
    if (!player) player = body->add<ClipPlayer>();
    player->play_automatically = false;
    ClipState* s = player->add_clip(AnimationLibrary::shared().clip(clip));
    ASSERT_NE(s, nullptr) << clip;
    player->play(clip);
    s->set_time(t);
    player->sample();
  }
};

TEST_F(RunnerClips, FlagsAndTriggersReachTheirStatesAndHealingRunsAgain) {
  // Each step sets what the runner's code would and names the state the body must be in after
  // it. The run itself comes first and last: the injury states must not get in its way.
  struct Step {
    const char* what;
    std::vector<std::pair<const char*, bool>> bools;
    const char* trigger;
    float seconds;
    const char* state;
  };
  const std::vector<Step> steps = {
      {"held", {{"RunB", true}}, nullptr, 0.5f, "Run"},
      {"legs cut", {{"InjuredB", true}, {"CrowlB", true}}, nullptr, 0.5f, "Crowl"},
      {"dizzy as well: the crawl wins", {{"DizzyB", true}}, nullptr, 0.5f, "Crowl"},
      {"healed of the crawl, still dizzy", {{"CrowlB", false}}, nullptr, 0.5f, "Dizzy"},
      {"half as well: dizzy wins", {{"HalfB", true}}, nullptr, 0.5f, "Dizzy"},
      {"dizzy healed", {{"DizzyB", false}}, nullptr, 0.5f, "Half"},
      {"run over", {{"Roll", true}}, nullptr, 0.5f, "Roll"},
      {"all healed",
       {{"Roll", false}, {"HalfB", false}, {"InjuredB", false}},
       nullptr,
       0.5f,
       "Run"},
      {"hit from behind", {}, "HitFromBehind", 0.3f, "Hit From Behind"},
      {"the hit ends in the crawl", {}, nullptr, 1.0f, "Crowl"},
      {"healed", {{"CrowlB", false}}, nullptr, 0.5f, "Run"},
      {"frontal hit", {}, "FrontalHit", 0.3f, "Frontal Hit"},
      {"it ends in the crawl too", {}, nullptr, 1.2f, "Crowl"},
      {"healed, let go", {{"CrowlB", false}, {"RunB", false}}, nullptr, 0.5f, "Idle"},
      {"got up after a rake", {}, "KipUpT", 0.3f, "Kip Up"},
      {"stands once up", {}, nullptr, 1.2f, "Idle"},
      {"held again", {{"RunB", true}}, nullptr, 0.5f, "Run"},
      {"lost", {}, "Lose", 0.5f, "Lose"},
  };
  animator->play("Idle");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (const auto& [name, value] : s.bools) animator->set_bool(name, value);
    if (s.trigger) animator->set_trigger(s.trigger);
    frames(s.seconds);
    EXPECT_EQ(animator->current_state_name(), s.state);
    EXPECT_FALSE(animator->is_in_transition());
  }
  EXPECT_EQ(events->fired,
            (std::vector<std::string>{"CrowlAfterHit", "CrowlAfterHit", "EndRevive"}));
}

TEST_F(RunnerClips, GettingUpAfterAThrowEndsTheReviveWhetherHeldOrNot) {
  for (const char* state : {"Kip Up", "Idle_Laying"})
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::string(state) + (held ? ", held" : ", let go"));
      events->fired.clear();
      animator->set_bool("RunB", held);
      ASSERT_TRUE(animator->play(state));
      frames(1.5f);
      EXPECT_EQ(events->fired, std::vector<std::string>{"EndRevive"});
      EXPECT_EQ(animator->current_state_name(), held ? "Run" : "Idle");
    }
}

TEST_F(RunnerClips, TheCrawlMovesTheHipsForwardAtTheRunnersRate) {
  // The runner's late step: read the hips' depth, count what it gained since the last frame and pin
  // it back to 0. The body itself stays low on its arms all the while.
  Object* hips = bone("spine");
  animator->set_bool("CrowlB", true);
  animator->play("Crowl");
  float travel = 0.0f, last = 0.0f, highest = 0.0f;
  bool first = true;
  const float seconds = 3.6f;
  for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
    world.frame(kFrame);
    const float z = hips->local_position().z;
    if (!first) travel += std::max(0.0f, z - last);
    first = false;
    last = z;
    vec3 p = hips->local_position();
    p.z = 0.0f;
    hips->set_local_position(p);
    highest = std::max(highest, bone("Indication_Pivot")->position().y);
  }
  EXPECT_GT(travel / seconds, 0.6f);
  EXPECT_LT(travel / seconds, 1.0f);
  EXPECT_LT(highest, 1.1f) << "the top of the head of a crawling body";
}

TEST_F(RunnerClips, ThePosesLieCrawlAndStandWhereTheyShould) {
  // The chest's forward axis is where the face looks.
  const auto face = [&] { return bone("spine.004")->forward(); };
  const auto highest_spine = [&] {
    float y = -1e9f;
    for (const char* b : {"spine", "spine.001", "spine.002", "spine.004", "spine.006"})
      y = std::max(y, bone(b)->position().y);
    return y;
  };
  struct Lying {
    const char* clip;
    float t;
    float face_up;  // the face's up component: > 0.7 face up, < -0.7 face down
  };
  for (const Lying& l :
       {Lying{"runner/frontal_hit", 0.95f, 1.0f}, Lying{"runner/idle_laying", 0.0f, 1.0f},
        Lying{"runner/roll", 0.3f, 1.0f}, Lying{"runner/kip_up", 0.0f, -1.0f}}) {
    SCOPED_TRACE(std::string(l.clip) + " at " + std::to_string(l.t));
    pose(l.clip, l.t);
    EXPECT_LT(highest_spine(), 0.45f) << "lying on the road";
    EXPECT_GT(face().y * l.face_up, 0.7f);
  }
  for (const char* clip : {"runner/kip_up", "runner/idle_laying"}) {
    SCOPED_TRACE(clip);
    pose(clip, 1.0f);
    EXPECT_GT(bone("Indication_Pivot")->position().y, 1.9f) << "standing at the end";
    EXPECT_NEAR(bone("foot.L")->position().y, 0.09f, 0.02f);
  }
  // The hit lands in the crawl's first pose, so the fade into the crawl is short.
  pose("runner/crowl", 0.0f);
  std::vector<vec3> crawl;
  const char* bones[] = {"spine.006", "hand.L.005", "hand.R.005", "foot.L", "foot.R"};
  for (const char* b : bones) crawl.push_back(bone(b)->position() - bone("spine")->position());
  pose("runner/hit_from_behind", 0.8f);
  for (size_t i = 0; i < crawl.size(); ++i)
    EXPECT_LT(distance(bone(bones[i])->position() - bone("spine")->position(), crawl[i]), 0.02f)
        << bones[i];
}

TEST_F(RunnerClips, TheRegenerationClipsPopBackToFullSize) {
  // On players of their own on the hips and on spine bone 1, as the runner carries them.
  struct Case {
    const char* clip;
    const char* on;
    std::vector<const char*> bones;
  };
  for (const Case& c :
       {Case{"runner/LowerBodyCucumberRegeneration", "spine", {"thigh.L", "thigh.R"}},
        Case{"runner/UpperBodyCucumberRegeneration",
             "spine.001",
             {"spine.002", "upper_arm.L", "upper_arm.R"}}}) {
    SCOPED_TRACE(c.clip);
    auto* player = bone(c.on)->add<ClipPlayer>();
    player->play_automatically = false;
    const std::shared_ptr<AnimationClip> clip = AnimationLibrary::shared().clip(c.clip);
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(player->add_clip(clip), nullptr);
    ASSERT_TRUE(player->play(c.clip));
    EXPECT_EQ(clip->wrap_mode(), WrapMode::Once);
    EXPECT_LE(clip->length(), 0.6f) << "a short pop";
    float biggest = 0.0f, smallest = 10.0f;
    for (int i = 0; i < 40; ++i) {
      player->evaluate(kFrame);
      for (const char* b : c.bones) {
        biggest = std::max(biggest, bone(b)->local_scale().x);
        smallest = std::min(smallest, bone(b)->local_scale().x);
      }
    }
    EXPECT_LT(smallest, 0.9f);
    EXPECT_GT(biggest, 1.05f);
    for (const char* b : c.bones) EXPECT_NEAR(bone(b)->local_scale().x, 1.0f, 1e-4f) << b;
  }
}

}  // namespace
}  // namespace eng::test
