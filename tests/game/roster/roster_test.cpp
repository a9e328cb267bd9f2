// The racer roster on the game's own roster template: names, lanes by slot count, the two index
// spaces, the duel, materials and colours per slot, the progress bar and the sorted list.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/mesh/material.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/race/ProgressBarFill.h"
#include "roster_fixture.h"

namespace {

using roster_test::kLeft;
using roster_test::kMiddle;
using roster_test::kRight;
using roster_test::RosterFixture;

// GoogleTest builds a new fixture object for every TEST_F, but eng::shared_random() is reached
// through a free function, so a test whose result depends on a draw seeds it itself just before
// ForceStart.
struct Roster : RosterFixture {};

// Entry 0 is the player's and the other four are for two bots, so a set-up of three runners uses
// three names and leaves two.
const std::vector<std::string> kFiveNames = {"You", "A", "B", "C", "D"};

// Returns a marker string when the label or its text is missing, so the comparison fails with a
// readable message instead of dereferencing null.
std::string LabelText(eng::Object* slot) {
  eng::Object* label = slot->find_deep("PlayerIndication");
  eng::Text* text = label ? label->get_in_children<eng::Text>(true) : nullptr;
  return text ? text->text : "<no label>";
}

// ---- Names ------------------------------------------------------------------

TEST_F(Roster, ThePlayerTakesEntryZeroAndTheBotsDrawDistinctNamesFromTheRest) {
  // Names are gathered over all the seeds, because one set-up shows only a single draw per bot and
  // cannot prove which entries can be reached.
  std::set<std::string> leftNames, rightNames;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    // The bots' own set-up reseeds the shared generator from the clock, so
    // the right bot's draw moves with it.
    clock.advance(0.001 * seed);
    PlayersParentScript* r = Spawn();
    ASSERT_NE(r, nullptr);
    // The list has to be replaced between Spawn and ForceStart, since the set-up takes names out
    // of it as it hands them to the runners.
    r->botsNames = kFiveNames;
    eng::shared_random().seed(seed);
    r->ForceStart();

    PersScript* left = RunnerAt(r, kLeft);
    PersScript* player = RunnerAt(r, kMiddle);
    PersScript* right = RunnerAt(r, kRight);
    ASSERT_TRUE(player->isPlayer);
    EXPECT_EQ(player->persName, "You");
    EXPECT_EQ(player->object()->name(), "You");
    EXPECT_EQ(LabelText(Slot(r, kMiddle)), "You");
    for (PersScript* bot : {left, right}) {
      EXPECT_NE(bot->persName, "You") << "seed " << seed;
      EXPECT_EQ(bot->object()->name(), bot->persName);
      // The label hangs under the slot, not under the runner, so the lookup starts from the
      // runner's parent. This relies on the runner being a direct child of its slot.
      EXPECT_EQ(LabelText(bot->object()->parent()), bot->persName);
    }
    EXPECT_NE(left->persName, right->persName) << "seed " << seed;
    // Every name given is gone from the list.
    EXPECT_EQ(r->botsNames.size(), 2u);
    for (PersScript* p : {left, player, right})
      EXPECT_EQ(std::count(r->botsNames.begin(), r->botsNames.end(), p->persName), 0);
    leftNames.insert(left->persName);
    rightNames.insert(right->persName);
  }
  // The first bot draws from entries 1 .. count - 1, the last one included.
  EXPECT_EQ(leftNames, (std::set<std::string>{"A", "B", "C", "D"}));
  // The right bot is held only to the weaker rule that it never gets entry 0. Its draw depends on
  // the clock as well as the seed, and one name is already gone by then.
  for (const std::string& n : rightNames) EXPECT_NE(n, "You");
}

// Two names for three runners: the player takes "You", the left bot gets the one entry left, and
// the right bot finds the list empty. An empty list must leave persName empty and the object's
// template name as it was.
TEST_F(Roster, ARunnerKeepsItsTemplateNameWhenNoNameIsLeft) {
  PlayersParentScript* r = Spawn();
  r->botsNames = {"You", "A"};
  r->ForceStart();
  EXPECT_EQ(RunnerAt(r, kLeft)->persName, "A");
  EXPECT_EQ(RunnerAt(r, kMiddle)->persName, "You");
  EXPECT_EQ(RunnerAt(r, kRight)->persName, "");
  EXPECT_EQ(RunnerAt(r, kRight)->object()->name(), "Pers");
  EXPECT_TRUE(r->botsNames.empty());
}

// ---- Lanes ------------------------------------------------------------------

struct LaneCase {
  const char* what;
  std::vector<bool> active;  // per authored slot: left, middle, right
  std::vector<float> x;      // per remaining slot
  // Expected index for each remaining slot, in the same order as x. It need not equal the child
  // position: the lone player is child 0 after set-up but still has index 1.
  std::vector<int> siblingIndex;
};

TEST_F(Roster, LanesComeFromTheTablesByTheNumberOfActiveSlots) {
  const std::vector<LaneCase> cases = {
      {"three runners", {true, true, true}, {-1.5f, 0.0f, 1.5f}, {0, 1, 2}},
      {"a duel", {true, true, false}, {-0.75f, 0.75f}, {0, 1}},
      {"the player alone keeps the middle slot's index", {false, true, false}, {0.0f}, {1}},
  };
  for (const LaneCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayersParentScript* r = Spawn();
    // A copy of the child list, taken before ForceStart because the set-up detaches inactive
    // slots. The last check needs pointers to those slots too, and the roster no longer lists
    // them.
    std::vector<eng::Object*> authored(r->object()->children());
    // The case gives one flag per authored slot, so the template must not have more children than
    // the three flags listed.
    for (size_t k = 0; k < authored.size(); ++k) authored[k]->set_active(c.active[k]);
    r->ForceStart();

    // Stops the test on a mismatch, because the loop below reads the remaining slots by child
    // position.
    ASSERT_EQ(r->object()->child_count(), c.x.size());
    for (size_t k = 0; k < c.x.size(); ++k) {
      // The x comes from the lane table for this slot count. The 0.2 is the height for a roster in
      // shoes, the same figure as in the "shoes" case of the next test.
      const eng::vec3 expected{c.x[k], 0.2f, 0.0f};
      EXPECT_TRUE(eng::nearly_equal(Slot(r, static_cast<int>(k))->local_position(), expected))
          << "slot " << k;
      PersScript* p = RunnerAt(r, static_cast<int>(k));
      // The slot's local position and the runner's follower offset must hold the same vector;
      // otherwise the runner would shift sideways or in height once its follower places it.
      EXPECT_TRUE(eng::nearly_equal(p->followerOffset, expected)) << "slot " << k;
      EXPECT_EQ(p->siblingIndex, c.siblingIndex[k]) << "slot " << k;
    }
    // A slot inactive at the start leaves the roster for good.
    for (size_t k = 0; k < authored.size(); ++k)
      EXPECT_EQ(authored[k]->parent() == r->object(), static_cast<bool>(c.active[k]))
          << "slot " << k;
  }
}

TEST_F(Roster, ShoesSetTheHeightAboveTheSplineAndTheCrawlOffset) {
  struct Case {
    const char* what;
    bool inShoeses, onGyroboard;
    float curveY, crawlY;
    bool hasShoeses;
  };
  // With shoes the runner is higher above the spline but has the smaller crawl offset: 0.2 and
  // 0.1, against 0.1 and 0.3 barefoot. On the gyroboard the height is the roster's own
  // onGyroboardYOffset and the crawl offset is zero.
  for (const Case& c : std::vector<Case>{{"shoes", true, false, 0.2f, 0.1f, true},
                                         {"barefoot", false, false, 0.1f, 0.3f, false},
                                         {"gyroboard", false, true, 0.45f, 0.0f, false}}) {
    SCOPED_TRACE(c.what);
    PlayersParentScript* r = Spawn();
    r->inShoeses = c.inShoeses;
    r->onGyroboard = c.onGyroboard;
    // Set in all three cases although only the gyroboard row expects 0.45, so the other two rows
    // also show that the value is ignored off the board.
    r->onGyroboardYOffset = 0.45f;
    r->ForceStart();
    EXPECT_FLOAT_EQ(r->curveYOffset, c.curveY);
    for (int k : {kLeft, kMiddle, kRight}) {
      PersScript* p = RunnerAt(r, k);
      EXPECT_FLOAT_EQ(p->followerOffset.y, c.curveY);
      EXPECT_FLOAT_EQ(p->crowlYOffset, c.crawlY);
      EXPECT_EQ(p->hasShoeses, c.hasShoeses);
      EXPECT_EQ(p->onGyroboard, c.onGyroboard);
    }
  }
}

// ---- The two index spaces ----------------------------------------------------

TEST_F(Roster, RosterIndexZeroIsThePlayerInSlotOne) {
  PlayersParentScript* r = Started();
  ASSERT_EQ(r->persScripts.size(), 3u);
  struct Expect {
    int slot;
    bool isPlayer;
  };
  // Maps roster index to slot: 0 is the middle slot, 1 the left, 2 the right. Code that uses one
  // index where the other is meant swaps the player with the left bot and still looks right for
  // the right bot.
  const Expect byRosterIndex[] = {{kMiddle, true}, {kLeft, false}, {kRight, false}};
  for (int i = 0; i < 3; ++i) {
    PersScript* p = r->persScripts[static_cast<size_t>(i)].get();
    EXPECT_EQ(p, RunnerAt(r, byRosterIndex[i].slot)) << "roster index " << i;
    EXPECT_EQ(p->isPlayer, byRosterIndex[i].isPlayer);
    EXPECT_EQ(p->PlayAsBot, !byRosterIndex[i].isPlayer);
    // GetPersIndex gives the roster index, while siblingIndex below gives the slot; SlotOf leads
    // from a runner to its slot object without either number.
    EXPECT_EQ(p->GetPersIndex(), i);
    EXPECT_EQ(p->siblingIndex, byRosterIndex[i].slot);
    EXPECT_EQ(r->SlotOf(p), Slot(r, byRosterIndex[i].slot));
    EXPECT_EQ(p->playersParentScript.get(), r);
  }
  EXPECT_EQ(PlayersParentScript::playersParentScript.get(), r);

  // Showing and hiding go by roster index.
  r->SwitchPersOff(0);
  EXPECT_FALSE(Slot(r, kMiddle)->active_self());
  EXPECT_TRUE(Slot(r, kLeft)->active_self());
  r->SwitchPersOff(1);
  EXPECT_FALSE(Slot(r, kLeft)->active_self());
  r->SwitchPersOn(1);
  EXPECT_TRUE(Slot(r, kLeft)->active_self());
  // Showing a runner again also puts its animator into the warming-up state, so SwitchPersOn does
  // more than activate the slot.
  EXPECT_EQ(RunnerAt(r, kLeft)->animator->current_state_name(), "Warming Up");
  // Indexes outside the three runners, above and below, must be ignored. There is nothing to
  // compare afterwards; getting past both calls is the check.
  r->SwitchPersOff(7);
  r->SwitchPersOn(-1);
}

// ---- Duel -------------------------------------------------------------------

TEST_F(Roster, RemovingABotLeavesADuelAtPlusMinusThreeQuarters) {
  PlayersParentScript* r = Started();
  PersScript* player = RunnerAt(r, kMiddle);
  PersScript* left = RunnerAt(r, kLeft);
  // Kept before the removal, because afterwards the slot is no longer a child of the roster and
  // cannot be found by index.
  eng::Object* rightSlot = Slot(r, kRight);
  // Fills the sorted list with the three runners first, so the checks below can tell that the
  // removed bot leaves both lists and not just persScripts.
  r->UpdateSortedList();

  r->RemoveOneBot();

  // The runner dropped is the one at roster index 2, the right bot. The player and the left bot
  // keep their indexes 0 and 1.
  EXPECT_EQ(r->persScripts, (std::vector<eng::Ref<PersScript>>{player, left}));
  EXPECT_EQ(r->persScriptsSorted, (std::vector<eng::Ref<PersScript>>{player, left}));
  EXPECT_EQ(r->object()->child_count(), 2u);
  EXPECT_EQ(rightSlot->parent(), nullptr);
  EXPECT_FALSE(rightSlot->active_self());
  // Handed out in roster order and mirrored: the player keeps the right-hand lane.
  EXPECT_TRUE(eng::nearly_equal(r->SlotOf(player)->local_position(), eng::vec3(0.75f, 0.2f, 0.0f)));
  EXPECT_TRUE(eng::nearly_equal(r->SlotOf(left)->local_position(), eng::vec3(-0.75f, 0.2f, 0.0f)));
  EXPECT_TRUE(eng::nearly_equal(player->followerOffset, eng::vec3(0.75f, 0.2f, 0.0f)));
  EXPECT_TRUE(eng::nearly_equal(left->followerOffset, eng::vec3(-0.75f, 0.2f, 0.0f)));

  // A second call finds no third runner.
  r->RemoveOneBot();
  EXPECT_EQ(r->persScripts.size(), 2u);
}

TEST_F(Roster, ADuelMadeBeforeTheSetUpGetsTheSameLanes) {
  // The boss levels remove the bot before the roster's set-up runs.
  PlayersParentScript* r = Spawn();
  // Works on the list the template already carries, before any set-up. ForceStart must then keep
  // the duel and not bring the third runner back.
  r->RemoveOneBot();
  r->ForceStart();
  ASSERT_EQ(r->persScripts.size(), 2u);
  EXPECT_FLOAT_EQ(r->persScripts[0]->followerOffset.x, 0.75f);
  EXPECT_FLOAT_EQ(r->persScripts[1]->followerOffset.x, -0.75f);
  // The slot indexes run the other way from the roster indexes: the left bot is in slot 0 at x
  // -0.75 and the player in slot 1 at 0.75.
  EXPECT_EQ(r->persScripts[0]->siblingIndex, 1);
  EXPECT_EQ(r->persScripts[1]->siblingIndex, 0);
}

TEST_F(Roster, ARosterOfMoreThanThreeIsNotTurnedIntoADuel) {
  PlayersParentScript* r = Started();
  // A repeated entry is enough to make the list four long without building a fourth slot.
  // RemoveOneBot must then change neither the list nor the children.
  r->persScripts.push_back(r->persScripts[1]);
  r->RemoveOneBot();
  EXPECT_EQ(r->persScripts.size(), 4u);
  EXPECT_EQ(r->object()->child_count(), 3u);
}

// ---- Materials and colours ---------------------------------------------------

// A progress bar built in code, for the marker colours and positions.
struct Bar {
  ProgressBarFill* fill = nullptr;
  std::vector<eng::RectTransform*> markers;
  eng::RectTransform* crown = nullptr;

  // The rectangle goes onto the fill object before ProgressBarFill, which sets that rectangle's
  // right anchor as soon as it is added. The world owns the objects built here; Bar only points at
  // them.
  explicit Bar(eng::World& w) {
    eng::Object* bar = w.create_object("ProgressBar");
    bar->add<eng::RectTransform>();
    eng::Object* f = w.create_object("Fill", bar);
    auto* rect = f->add<eng::RectTransform>();
    rect->anchor_min = {0.0f, 0.0f};
    rect->anchor_max = {0.0f, 1.0f};
    fill = f->add<ProgressBarFill>();
    for (int k = 0; k < 3; ++k) {
      eng::Object* m = w.create_object("Indicator " + std::to_string(k), bar);
      markers.push_back(m->add<eng::RectTransform>());
      // White stands for "not coloured by the roster", which is how the colour test sees that the
      // player's marker was left alone.
      m->add<eng::Image>()->color = eng::Color::white();
      // An x that no check expects, so a marker that the set-up failed to move shows up. The y
      // values, 7 here and 28 for the crown, must survive the moves.
      markers.back()->anchored_position = {123.0f, 7.0f};
    }
    eng::Object* c = w.create_object("Crown", bar);
    crown = c->add<eng::RectTransform>();
    crown->anchored_position = {123.0f, 28.0f};
  }
  // Call it before ForceStart, which colours the markers and moves them to the start. The markers
  // go over in slot order, so their index is a slot index and not a roster index.
  void GiveTo(PlayersParentScript* r) const {
    r->progressBar = fill;
    r->progressBarIndicatorsTr.assign(markers.begin(), markers.end());
    r->progressBarCrownTr = crown;
  }
  eng::Color MarkerColor(int k) const {
    return markers[static_cast<size_t>(k)]->object()->get<eng::Image>()->color;
  }
};

TEST_F(Roster, BotsDrawDistinctColoursAndNeverThePlayers) {
  const eng::Color playerColor{0.93f, 0.42f, 0.78f};
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    Bar bar(w);
    PlayersParentScript* r = Spawn();
    // The test rests on these two template settings: bots draw new materials and the player keeps
    // its own. Checking them first makes a content change fail here and not in the colour checks.
    ASSERT_TRUE(r->changeMainMaterials);
    ASSERT_FALSE(r->changePlayerMaterial);
    bar.GiveTo(r);
    // Read before the set-up, which removes every drawn pair from the two containers.
    const size_t pool = r->mainMaterialsContainer.size();
    eng::shared_random().seed(seed);
    r->ForceStart();

    PersScript* player = RunnerAt(r, kMiddle);
    ASSERT_TRUE(player->mainMaterial && player->cuttedMaterial);
    EXPECT_EQ(player->mainMaterial->name, "runner/purple");
    EXPECT_EQ(player->cuttedMaterial->name, "runner/purple_cut");
    EXPECT_EQ(player->mainColor, playerColor);
    EXPECT_EQ(player->splashColor, playerColor);
    EXPECT_EQ(bar.MarkerColor(kMiddle), eng::Color::white());

    std::set<std::string> drawn;
    for (int k : {kLeft, kRight}) {
      PersScript* bot = RunnerAt(r, k);
      ASSERT_TRUE(bot->mainMaterial && bot->cuttedMaterial);
      EXPECT_NE(bot->mainMaterial->name, "runner/purple");
      // The pair stays a pair.
      EXPECT_EQ(bot->cuttedMaterial->name, bot->mainMaterial->name + "_cut");
      // The cut material's middle colour is the source for the five runner colours checked below,
      // and through mainColor for the progress bar marker.
      const eng::Color mid = bot->cuttedMaterial->get_color("_MidColor");
      for (const eng::Color& c : {bot->mainColor, bot->trailColor, bot->splashColor, bot->maskColor,
                                  bot->footprintsColor})
        EXPECT_EQ(c, mid);
      EXPECT_EQ(bar.MarkerColor(k), bot->mainColor);
      drawn.insert(bot->mainMaterial->name);
      EXPECT_EQ(std::count(r->mainMaterialsContainer.begin(), r->mainMaterialsContainer.end(),
                           bot->mainMaterial->name),
                0);
    }
    EXPECT_EQ(drawn.size(), 2u);
    // One entry per bot is gone. Both containers must shrink together, because a material and its
    // cut version are kept as a pair.
    EXPECT_EQ(r->mainMaterialsContainer.size(), pool - 2);
    EXPECT_EQ(r->cuttedMaterialsContainer.size(), pool - 2);
    // Label colours: the player's first, then the bots' in slot order.
    EXPECT_EQ(r->indicatorColors,
              (std::vector<eng::Color>{playerColor, RunnerAt(r, kLeft)->splashColor,
                                       RunnerAt(r, kRight)->splashColor}));
  }
}

// With the player's colour ruled out there is nothing left to draw, so the bots keep the
// template's materials and the pool keeps its single entry.
TEST_F(Roster, APoolOfOnlyThePlayersColourLeavesTheBotsTheirOwn) {
  PlayersParentScript* r = Spawn();
  r->mainMaterialsContainer = {"runner/purple"};
  r->cuttedMaterialsContainer = {"runner/purple_cut"};
  r->ForceStart();
  EXPECT_EQ(RunnerAt(r, kLeft)->mainMaterial->name, "runner/blue");
  EXPECT_EQ(RunnerAt(r, kRight)->mainMaterial->name, "runner/green");
  EXPECT_EQ(r->mainMaterialsContainer.size(), 1u);
}

TEST_F(Roster, WithThePlayersColourInPlayEveryRunnerDrawsADifferentOne) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    PlayersParentScript* r = Spawn();
    // Now the player draws from the pool too, so three different names in the set mean that no
    // material was handed out twice.
    r->changePlayerMaterial = true;
    eng::shared_random().seed(seed);
    r->ForceStart();
    std::set<std::string> names;
    for (int k : {kLeft, kMiddle, kRight}) names.insert(RunnerAt(r, k)->mainMaterial->name);
    EXPECT_EQ(names.size(), 3u) << "seed " << seed;
  }
}

// ---- Progress bar --------------------------------------------------------------

TEST_F(Roster, MarkersShowProgressFromDistanceTenToTheFinish) {
  Bar bar(w);
  PlayersParentScript* r = Spawn();
  bar.GiveTo(r);
  r->maxBarIndicatorX = 330.0f;
  r->ForceStart();
  // Set-up puts every marker and the crown at the start.
  for (eng::RectTransform* m : bar.markers) {
    EXPECT_FLOAT_EQ(m->anchored_position.x, -330.0f);
    EXPECT_FLOAT_EQ(m->anchored_position.y, 7.0f);
  }
  EXPECT_FLOAT_EQ(bar.crown->anchored_position.x, -330.0f);
  PersScript* player = r->persScripts[0].get();
  // A player standing ready reports before the race has given the finish distance.
  r->UpdateProgressBar(player);
  EXPECT_FLOAT_EQ(bar.fill->fillAmount, 0.0f);
  EXPECT_FLOAT_EQ(bar.crown->anchored_position.x, -330.0f);
  // Progress counts from distance 10, so the span is 100 and the ratio is (distance - 10) / 100.
  // Distance 35 gives 0.25 and a marker x of -330 + 660 * 0.25 = -165; distances 0 and 400 are
  // clamped to 0 and 1.
  r->finishDistance = 110.0f;

  struct Case {
    float distance, ratio;
  };
  for (const Case& c :
       std::vector<Case>{{0, 0}, {10, 0}, {35, 0.25f}, {60, 0.5f}, {110, 1}, {400, 1}}) {
    SCOPED_TRACE(c.distance);
    player->overallDistance = c.distance;
    r->UpdateProgressBar(player);
    // The player (roster index 0) sits in slot 1: its marker and the fill move.
    EXPECT_FLOAT_EQ(bar.markers[kMiddle]->anchored_position.x, eng::lerp(-330.0f, 330.0f, c.ratio));
    EXPECT_FLOAT_EQ(bar.fill->fillAmount, c.ratio);
    // Only the marker of the runner passed in may move; the left bot made no report.
    EXPECT_FLOAT_EQ(bar.markers[kLeft]->anchored_position.x, -330.0f);
  }
}

TEST_F(Roster, TheCrownStaysAtTheFurthestProgressAndBotsLeaveTheFillAlone) {
  Bar bar(w);
  PlayersParentScript* r = Spawn();
  bar.GiveTo(r);
  r->maxBarIndicatorX = 330.0f;
  r->ForceStart();
  r->finishDistance = 110.0f;
  // Roster index 1 is the bot in slot 0, so its reports move the left marker.
  PersScript* leftBot = r->persScripts[1].get();

  leftBot->overallDistance = 85.0f;  // ratio 0.75
  r->UpdateProgressBar(leftBot);
  // Ratio (85 - 10) / 100 = 0.75 puts the marker at -330 + 660 * 0.75 = 165. This is the best
  // progress so far, so the crown goes along, while the fill follows the player alone.
  EXPECT_FLOAT_EQ(bar.markers[kLeft]->anchored_position.x, 165.0f);
  EXPECT_FLOAT_EQ(bar.crown->anchored_position.x, 165.0f);
  EXPECT_FLOAT_EQ(bar.fill->fillAmount, 0.0f);

  // Set back by an obstacle: its marker goes back, the crown does not.
  leftBot->overallDistance = 20.0f;  // ratio 0.1
  r->UpdateProgressBar(leftBot);
  EXPECT_FLOAT_EQ(bar.markers[kLeft]->anchored_position.x, -264.0f);
  EXPECT_FLOAT_EQ(bar.crown->anchored_position.x, 165.0f);
  // The roster remembers the best ratio of any runner here, and the crown follows that value, not
  // the latest report of 0.1.
  EXPECT_FLOAT_EQ(r->maxDistRatio, 0.75f);
  EXPECT_FLOAT_EQ(bar.crown->anchored_position.y, 28.0f);
}

TEST(ProgressBarFill, StretchesItsRectangleFromTheLeftAnchor) {
  eng::World w;
  eng::Object* o = w.create_object("Fill");
  auto* rect = o->add<eng::RectTransform>();
  rect->anchor_min = {0.0f, 0.0f};
  // Starts at full width, so the zero expected after adding the component shows that the component
  // itself empties the bar.
  rect->anchor_max = {1.0f, 1.0f};
  auto* fill = o->add<ProgressBarFill>();
  EXPECT_FLOAT_EQ(rect->anchor_max.x, 0.0f);
  // The last two amounts lie outside 0 to 1 and must be clamped to 1 and 0, so the bar neither
  // outgrows its parent nor turns inside out.
  for (float amount : {0.25f, 1.0f, 1.7f, -0.3f}) {
    fill->SetFillAmount(amount);
    EXPECT_FLOAT_EQ(rect->anchor_max.x, eng::clamp01(amount));
    EXPECT_FLOAT_EQ(rect->anchor_max.y, 1.0f);
    EXPECT_FLOAT_EQ(rect->anchor_min.x, 0.0f);
  }
}

// ---- Sorted list ----------------------------------------------------------------

TEST_F(Roster, TheSortedListPutsTheFurthestRunnerFirst) {
  PlayersParentScript* r = Started();
  PersScript* player = r->persScripts[0].get();
  PersScript* left = r->persScripts[1].get();
  PersScript* right = r->persScripts[2].get();
  player->overallDistance = 5.0f;
  left->overallDistance = 30.0f;
  right->overallDistance = 12.0f;

  r->SortPlayers();
  EXPECT_EQ(r->persScriptsSorted, (std::vector<eng::Ref<PersScript>>{left, right, player}));
  // Sorting must leave persScripts alone, since its order is what gives the roster indexes their
  // meaning.
  EXPECT_EQ(r->persScripts, (std::vector<eng::Ref<PersScript>>{player, left, right}));

  // Goes back to roster order and drops the ranking made by SortPlayers, even though the distances
  // have not changed.
  r->UpdateSortedList();
  EXPECT_EQ(r->persScriptsSorted, r->persScripts);
}

// ---- Speed spread ------------------------------------------------------------------

// The spread itself is the runner's; the roster decides who gets it by the slot index it hands out.
TEST_F(Roster, BotsInTheSideSlotsRunFiveToTenPercentOffTheWorldSpeed) {
  for (int run = 0; run < 25; ++run) {
    SCOPED_TRACE(run);
    // The bots reseed from the clock, so a new seed alone would not vary their speeds; the time
    // has to move between runs as well.
    clock.advance(0.137 * run);
    PlayersParentScript* r = Started(static_cast<uint32_t>(run + 1));
    for (int k : {kLeft, kRight}) {
      // The spread goes either way, so the distance from 1 is what counts: 0.90 to 0.95 or 1.05 to
      // 1.10. The small margin below allows for float rounding at the ends.
      const float off = std::abs(RunnerAt(r, k)->targetSpeedMultiplier - 1.0f);
      EXPECT_GE(off, 0.05f - 1e-6f) << "slot " << k;
      EXPECT_LE(off, 0.1f + 1e-6f) << "slot " << k;
    }
    EXPECT_FLOAT_EQ(RunnerAt(r, kMiddle)->targetSpeedMultiplier, 1.0f);
  }

  // A bot alone in the roster takes the middle slot's index and the world speed.
  PlayersParentScript* r = Spawn();
  Slot(r, kLeft)->set_active(false);
  Slot(r, kRight)->set_active(false);
  // Fetched before ForceStart, because the set-up detaches the two side slots and the middle one
  // then becomes child 0, where kMiddle no longer finds it.
  PersScript* lone = RunnerAt(r, kMiddle);
  lone->isPlayer = false;
  lone->PlayAsBot = true;
  r->ForceStart();
  EXPECT_EQ(lone->siblingIndex, 1);
  EXPECT_FLOAT_EQ(lone->targetSpeedMultiplier, 1.0f);
}

}  // namespace
