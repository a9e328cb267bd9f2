// The run-or-wait prompt: on a level whose track holds it, lifting the finger freezes the race
// and a touch within 2.5 s chooses run, nothing chooses wait; the choice reaches the runner
// `touchDelay` later and the race goes on at 1.25 times its speed. And the track format's key.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/rect_transform.h"
#include "game/meta/AdsQuestionManager.h"
#include "tests/game/race/race_fixture.h"
#include "tests/game/trackfile/trackfile_fixture.h"

namespace {

using race_test::RaceScene;

// Track 4 ships with the prompt (touchDelay 0.3 s).
constexpr int kPromptLevel = 4;

// `gm` and `prompt` stay null until a test boots a level. `StartRace` fills them for tests that
// need a running race; the test of the time before the race fills them itself.
struct RunOrWait : RaceScene {
  GameManager* gm = nullptr;
  AdsQuestionManager* prompt = nullptr;

  // Into a race on the prompt's level, the player holding.
  void StartRace() {
    gm = Boot([this] { Levels(kPromptLevel, kPromptLevel, kPromptLevel, kPromptLevel); });
    ASSERT_NE(gm, nullptr);
    prompt = w.find_first<AdsQuestionManager>();
    ASSERT_NE(prompt, nullptr) << "the track brings its prompt";
    // The finger stays down when `StartRace` returns, so the first `Release` in a test is the lift
    // that opens the prompt.
    Press(0.5f, 0.25f);
    ASSERT_TRUE(Until([this] { return gm->gameStarted; }, 8.0));
    Seconds(0.5);
    ASSERT_TRUE(Player()->mouseHolded);
    // The delay comes from the track, and the prompt has to pass it on because the runner applies
    // the choice that much later.
    EXPECT_FLOAT_EQ(Player()->touchDelay, 0.3f) << "handed to the player's runner";
    EXPECT_FALSE(prompt->QuestionShown()) << "the touch that starts the race is no choice";
  }
  float TimeScale() { return w.time().time_scale(); }
  // Under the prompt's root, which sits under the track's.
  eng::Object* Part(const std::string& path) const {
    return prompt->object()->find_child("QuestionCanvas/Content/" + path);
  }
  // A pressed button is drawn lower by `pressedYDrag`, so tests compare this with the position at
  // rest to see which choice was made.
  eng::vec2 ButtonAt(const char* name) const {
    return Part(std::string("Buttons/") + name)->get<eng::RectTransform>()->anchored_position;
  }
};

TEST_F(RunOrWait, TouchingAgainWithinTheWaitChoosesRun) {
  StartRace();
  // Both positions are taken before the prompt opens, since pressing a button moves it.
  const eng::vec2 runAtRest = ButtonAt("RunButton");
  const eng::vec2 waitAtRest = ButtonAt("WaitButton");
  Release();
  Frame();
  ASSERT_TRUE(prompt->QuestionShown());
  EXPECT_TRUE(prompt->questionCanvasGO->active_in_hierarchy());
  EXPECT_EQ(TimeScale(), 0.0f) << "the race freezes";
  const float distance = Player()->overallDistance;

  // One second is well inside the 2.5 s wait, so the touch that follows still counts as run. The
  // distance is compared exactly because nothing may move at time scale 0.
  Seconds(1.0);
  EXPECT_EQ(Player()->overallDistance, distance);
  Press(0.5f, 0.25f);
  Frame();
  EXPECT_FLOAT_EQ(ButtonAt("RunButton").y, runAtRest.y - prompt->pressedYDrag) << "run pressed";
  EXPECT_FALSE(Part("Buttons/RunShadow")->active_self());
  EXPECT_FLOAT_EQ(ButtonAt("WaitButton").y, waitAtRest.y) << "wait at rest";
  EXPECT_EQ(TimeScale(), 0.0f) << "still frozen for the touch delay";
  // 0.4 s is past the 0.3 s touch delay, so the choice has reached the runner and time moves
  // again.
  Seconds(0.4);
  EXPECT_FLOAT_EQ(TimeScale(), 1.25f);
  EXPECT_TRUE(Player()->mouseHolded);
  // This ends 1.4 s after the touch, later than the 0.3 s delay and the overlay's one second
  // together.
  Seconds(1.0);
  EXPECT_GT(Player()->overallDistance, distance) << "running on";
  EXPECT_FALSE(prompt->QuestionShown()) << "the overlay went after a second";
}

TEST_F(RunOrWait, DoingNothingFor2_5SecondsChoosesWait) {
  StartRace();
  const eng::vec2 waitAtRest = ButtonAt("WaitButton");
  Release();
  Frame();
  ASSERT_TRUE(prompt->QuestionShown());
  // The two waits straddle the limit: 2.4 s is just short of 2.5 s, and 0.2 s more makes 2.6 s.
  // The countdown has to run on unscaled time, since the race's own time stands still.
  Seconds(2.4);
  EXPECT_FLOAT_EQ(ButtonAt("WaitButton").y, waitAtRest.y) << "not yet";
  EXPECT_EQ(TimeScale(), 0.0f);
  Seconds(0.2);
  EXPECT_FLOAT_EQ(ButtonAt("WaitButton").y, waitAtRest.y - prompt->pressedYDrag) << "wait pressed";
  // Only about 0.1 s has passed since the choice, less than the 0.3 s delay, so the race is still
  // frozen; the next 0.4 s takes it past the delay.
  EXPECT_EQ(TimeScale(), 0.0f);
  Seconds(0.4);
  EXPECT_FLOAT_EQ(TimeScale(), 1.25f) << "the race goes on";
  EXPECT_FALSE(Player()->mouseHolded) << "with the runner standing";
  EXPECT_TRUE(prompt->QuestionShown()) << "until the next touch";
}

TEST_F(RunOrWait, BeforeTheRaceTouchesOpenNothing) {
  // Boots by hand, because `StartRace` would leave the race already running.
  gm = Boot([this] { Levels(kPromptLevel, kPromptLevel, kPromptLevel, kPromptLevel); });
  ASSERT_NE(gm, nullptr);
  prompt = w.find_first<AdsQuestionManager>();
  ASSERT_NE(prompt, nullptr);
  ASSERT_FALSE(gm->gameStarted);
  // A tap high on the screen (on the menu) starts no race.
  Press(0.5f, 0.9f);
  Frame();
  // In a race this lift would open the prompt. The ten frames give a late reaction time to show,
  // and the time scale must still be the plain 1, not the 1.25 that follows a choice.
  Release();
  Frames(10);
  EXPECT_FALSE(prompt->QuestionShown());
  EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(RunOrWait, LevelsWithoutThePromptHaveNone) {
  // A plain boot sets up no prompt level. Finding no manager at all shows that the prompt comes
  // with the track and is not a hidden part of the scene.
  ASSERT_NE(Boot(), nullptr);
  EXPECT_EQ(w.find_first<AdsQuestionManager>(), nullptr);
}

// The track format's "runOrWait".
struct PromptKey : trackfile_test::Content {
  void SetUp() override {
    Content::SetUp();
    // The template holds only the component, without canvas or buttons, so these tests cover the
    // values read from the track and not the layout.
    write("templates/ui/run_or_wait.json",
          R"({"name": "RunOrWait", "components": [{"type": "AdsQuestionManager"}]})");
  }
  eng::Object* Load(const std::string& prompt) {
    // `prompt` is pasted in ahead of "segments", so it must bring its own trailing comma; an empty
    // string gives a track without the key. The rest is the same small track each time, so
    // differing results come from the key alone.
    const std::string text = R"({)" + prompt + R"("segments": [{"nodes": [[0, 0, 0], [0, 0, 50]],
        "finish": 30, "zones": [{"at": 30, "tag": "Finish"}]}]})";
    std::vector<eng::DataError> errs;
    eng::Object* built = files->LoadTrackText(*library, "tracks/t", text, errs);
    // Emptied on each load, so a message left from an earlier case cannot satisfy a later one.
    found.clear();
    for (const eng::DataError& e : errs) found += eng::to_string(e) + "\n";
    return built;
  }
  // The errors of the latest `Load`, one per line; empty when the track had none.
  std::string found;
};

TEST_F(PromptKey, TheTrackSetsThePromptsValues) {
  eng::Object* built = Load(R"("runOrWait": {"touchDelay": 0.5, "pressedYDrag": 30},)");
  ASSERT_TRUE(found.empty()) << found;
  auto* prompt = built->get_in_children<AdsQuestionManager>(true);
  ASSERT_NE(prompt, nullptr);
  EXPECT_FLOAT_EQ(prompt->touchDelay, 0.5f);
  EXPECT_FLOAT_EQ(prompt->pressedYDrag, 30.0f);

  // `true` brings the prompt without setting values, while `false` must give the same result as
  // leaving the key out.
  ASSERT_NE(built = Load(R"("runOrWait": true,)"), nullptr);
  EXPECT_NE(built->get_in_children<AdsQuestionManager>(true), nullptr);
  ASSERT_NE(built = Load(R"("runOrWait": false,)"), nullptr);
  EXPECT_EQ(built->get_in_children<AdsQuestionManager>(true), nullptr);
  ASSERT_NE(built = Load(""), nullptr);
  EXPECT_EQ(built->get_in_children<AdsQuestionManager>(true), nullptr);
}

TEST_F(PromptKey, BadValuesNameTheirPlace) {
  struct Case {
    std::string prompt, message;
  };
  // The cases cover a wrong type for the key itself, a number below and one above its range, text
  // in place of a number, and a name the format does not know.
  const Case cases[] = {
      {R"("runOrWait": 1,)", "/runOrWait: expected true, false or an object"},
      {R"("runOrWait": {"touchDelay": -1},)",
       "/runOrWait/touchDelay: expected a number from 0 to 5, got -1"},
      {R"("runOrWait": {"touchDelay": "slow"},)",
       "/runOrWait/touchDelay: expected a number from 0 to 5, got a string"},
      {R"("runOrWait": {"pressedYDrag": 9000},)",
       "/runOrWait/pressedYDrag: expected a number from 0 to 500, got 9000"},
      {R"("runOrWait": {"delay": 1},)", "/runOrWait/delay: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    Load(c.prompt);
    // The expected text starts with the file and the path inside it, as in
    // "tracks/t.json:/runOrWait/delay: unknown key". It is searched for, not compared whole, so
    // other errors may stand beside it.
    EXPECT_NE(found.find("tracks/t.json:" + c.message), std::string::npos) << found;
  }
}

}  // namespace
