// An obstacle's loop sound: started with the obstacle, as loud as the player's runner is near,
// followed every frame, and stopped with the animation or the obstacle.
#include <gtest/gtest.h>

#include "engine/platform/services.h"
#include "tests/game/sounds/sounds_fixture.h"

namespace {

using sounds_test::SoundWorld;

struct ObstacleLoop : SoundWorld {
  obstacle_test::Obstacle o;
  PersScript* player = nullptr;

  void SetUp() override {
    SoundWorld::SetUp();
    o = FreeObstacle();
    o.script->loopSound = "saw_loop";
    player = AddRunner("Player", true);
  }
  // The player's runner this far down the road from the saw, which stands at the origin.
  void PlayerAt(float z) { RootOf(player)->set_position({0.0f, 0.0f, z}); }
  eng::VoiceId Voice() const {
    return audio.plays().empty() ? eng::VoiceId{} : audio.plays().back().voice;
  }
};

TEST_F(ObstacleLoop, ItLoopsLouderTheNearerThePlayerAndFollowsItEveryFrame) {
  PlayerAt(14.5f);
  o.group->set_active(true);
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_EQ(audio.plays()[0].name, "saw_loop");
  EXPECT_TRUE(audio.plays()[0].loop);
  EXPECT_NEAR(audio.plays()[0].volume, 0.5f, 1e-5f)
      << "halfway between full and silent from the start";

  const struct {
    float z, volume;
  } path[] = {{10.3f, 0.7f},  {3.0f, 1.0f},  {-2.0f, 1.0f},
              {-20.8f, 0.2f}, {40.0f, 0.0f}, {6.1f, 0.9f}};
  for (const auto& p : path) {
    PlayerAt(p.z);
    frames(1);
    EXPECT_NEAR(audio.volume(Voice()), p.volume, 1e-5f) << p.z;
    EXPECT_TRUE(audio.is_playing(Voice()))
        << "a silent loop keeps its place, to come back as the player nears";
  }
  EXPECT_EQ(audio.plays().size(), 1u) << "one voice, its volume changed, never restarted";
}

TEST_F(ObstacleLoop, StoppingTheAnimationOrTheObstacleStopsTheLoop) {
  PlayerAt(2.0f);
  o.group->set_active(true);
  const eng::VoiceId first = Voice();
  ASSERT_TRUE(audio.is_playing(first));
  o.script->StopAnimation();
  EXPECT_FALSE(audio.is_playing(first));
  frames(2);
  EXPECT_FALSE(audio.is_playing(first)) << "the frame update does not bring it back";

  // Enabled again it loops again, and switching it off stops that voice too.
  o.group->set_active(false);
  o.group->set_active(true);
  const eng::VoiceId second = Voice();
  ASSERT_FALSE(second == first);
  EXPECT_TRUE(audio.is_playing(second));
  o.group->set_active(false);
  EXPECT_FALSE(audio.is_playing(second));

  o.group->set_active(true);
  const eng::VoiceId third = Voice();
  EXPECT_TRUE(audio.is_playing(third));
  w.destroy(o.group);
  frames(1);
  EXPECT_FALSE(audio.is_playing(third));
}

TEST_F(ObstacleLoop, ARestartWhileRunningKeepsOneVoice) {
  PlayerAt(2.0f);
  o.group->set_active(true);
  o.script->ForceOnEnable();
  EXPECT_EQ(audio.plays().size(), 1u);
  EXPECT_TRUE(audio.is_playing(Voice()));
}

TEST_F(ObstacleLoop, NothingLoopsWithSoundOffWithoutANameOrWithoutAPlayer) {
  obstacle_test::Obstacle unnamed = FreeObstacle();
  PlayerAt(2.0f);
  unnamed.group->set_active(true);
  EXPECT_TRUE(audio.plays().empty()) << "an obstacle without a loop sound";

  SetSound(0);
  o.group->set_active(true);
  frames(2);
  EXPECT_TRUE(audio.plays().empty()) << "Sound off";

  // With no player's runner in the race there is no one to hear it.
  SetSound(1);
  o.group->set_active(false);
  w.destroy(RootOf(player));
  frames(1);
  o.group->set_active(true);
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_FLOAT_EQ(audio.plays()[0].volume, 0.0f);
}

}  // namespace
