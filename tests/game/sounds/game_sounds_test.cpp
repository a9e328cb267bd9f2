// The one-shot sounds: the player's footsteps in turn (never a bot's), the cut and gem sounds, and
// the Sound setting that silences all of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/named_event.h"
#include "tests/game/sounds/sounds_fixture.h"

namespace {

using sounds_test::SoundWorld;

struct GameSoundsTest : SoundWorld {
  // A footstep as the run clips key it, handed to the runner the way the animation does.
  static bool Step(PersScript* pers, bool left) {
    eng::NamedEvent e;
    e.name = left ? "PlaceLeftFootprint" : "PlaceRightFootprint";
    return pers->on_named_event(e);
  }
};

TEST_F(GameSoundsTest, ThePlayersFeetPlayTheThreeFootstepsInTurnAndABotsAreSilent) {
  BuildTrack({200.0f});
  FinishTrack();
  PersScript* player = AddRunner("Player", true);
  PersScript* bot = AddRunner("Left", false, 0);
  Start(player);
  Start(bot);
  player->TouchDown();
  bot->TouchDown();
  frames(30);
  ASSERT_TRUE(audio.plays().empty()) << "running itself makes no sound; the feet do";

  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Step(player, i % 2 == 0));
    EXPECT_TRUE(Step(bot, i % 2 == 0)) << "a bot's footstep is still handled, only not heard";
  }
  EXPECT_EQ(Played(),
            (std::vector<std::string>{"footstep_1", "footstep_2", "footstep_3", "footstep_1"}));
  for (const eng::HeadlessAudio::Play& p : audio.plays()) {
    EXPECT_FLOAT_EQ(p.volume, 1.0f);
    EXPECT_FALSE(p.loop);
  }
}

TEST_F(GameSoundsTest, EachHelperPlaysItsSoundOnlyWhileSoundIsOn) {
  const struct {
    const char* sound;
    std::function<void()> play;
  } cases[] = {
      {"hit", GameSounds::PlayHitSound},
      {"slice", GameSounds::PlaySliceSound},
      {"squash", GameSounds::PlaySquashSound},
      {"gem", GameSounds::PlayGemSound},
      {"footstep_1", GameSounds::PlayFootstepSound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound);
    // The footstep turn outlives a single call, so it is set back to make footstep_1 the expected
    // name wherever that case stands in the list.
    GameSounds::ResetFootstepSounds();
    audio.clear_plays();
    SetSound(1);
    c.play();
    EXPECT_EQ(Played(), std::vector<std::string>{c.sound});
    // The recorded plays are not cleared here: the one from the call with sound on must remain the
    // single entry after three more calls.
    for (int off : {0, 2, -1}) {
      SCOPED_TRACE(off);
      SetSound(off);
      c.play();
    }
    EXPECT_EQ(Played(), std::vector<std::string>{c.sound}) << "only 1 means on";
  }
}

TEST_F(GameSoundsTest, WithSoundOffThePlayersFeetAreSilentButKeepTheirTurn) {
  PersScript* player = AddRunner("Player", true);
  SetSound(0);
  // These two silent steps use up footstep_1 and footstep_2, so the first one heard is footstep_3.
  // Skipping the counter while sound is off would give footstep_1.
  Step(player, true);
  Step(player, false);
  EXPECT_TRUE(audio.plays().empty());
  SetSound(1);
  Step(player, true);
  EXPECT_EQ(Played(), std::vector<std::string>{"footstep_3"});
}

// A gem picked up on the stairs is heard when it reaches the body, not twice; the trophy's
// count-up ticks with every gem it counts.
TEST_F(GameSoundsTest, TheTrophyCountUpTicksWithTheGemSound) {
  race->PickUpGem(true);
  EXPECT_TRUE(Played().empty());
  race->PickUpGem(false);
  EXPECT_EQ(Played(), (std::vector<std::string>{"gem"}));
}

TEST_F(GameSoundsTest, ASoundMissingFromTheContentIsSilent) {
  EXPECT_FALSE(GameSounds::Play("no_such_sound"));
  EXPECT_TRUE(audio.plays().empty());
}

TEST(GameSoundsVolume, TheLoopVolumeFallsLinearlyFromFourToTwentyFiveUnits) {
  const struct {
    float distance, volume;
  } cases[] = {{0.0f, 1.0f},  {4.0f, 1.0f},  {14.5f, 0.5f},
               {20.8f, 0.2f}, {25.0f, 0.0f}, {100.0f, 0.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(GameSounds::LoopVolume(c.distance), c.volume, 1e-6f) << c.distance;
}

}  // namespace
