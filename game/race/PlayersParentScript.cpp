/*
 * Sets up the runners of a race and keeps their shared progress bar, lane places and ranking.
 * ForceStart drives the set-up in a fixed order: drop the inactive slots, pick the lane table
 * entry, fill the per-slot material and colour lists, then take the slots one by one through
 * SetUpRunner. The helpers pass results along through members rather than return values:
 * PutOnShoes leaves the height in curveYOffset and PlaceRunner moves posIndex on, so calling them
 * in another order changes where runners stand. During the race, runners report distances to
 * UpdateProgressBar, while RemoveOneBot redoes the lanes for two. Slot order and roster order
 * differ, and each function keeps to one of them or converts through SlotOf.
 */
#include "game/race/PlayersParentScript.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/race/GameManager.h"
#include "game/race/Prefs.h"
#include "game/race/ProgressBarFill.h"
#include "game/race/StoredKeys.h"
#include "game/runner/PersScript.h"

namespace keys = StoredKeys;

namespace {

// Progress counts from here, so the runners' start offsets do not show.
constexpr float kProgressStartDistance = 10.0f;
// The player's label stays up during play on the first user levels.
constexpr int kLastIndicationLevel = 6;
// Height above the spline: shoes lift the runner, bare feet less; a crawling
// runner sits lower in shoes than barefoot.
constexpr float kShoesCurveYOffset = 0.2f;
constexpr float kShoesCrawlYOffset = 0.1f;
constexpr float kBareCurveYOffset = 0.1f;
constexpr float kBareCrawlYOffset = 0.3f;
// The slot the player takes, and the progress-bar markers ForceStart resets.
constexpr int kPlayerSlot = 1;
constexpr int kMarkerCount = 3;

// An empty name means that no material is set and gives null, so callers must be ready for a null
// result.
std::shared_ptr<eng::Material> MaterialNamed(const std::string& name) {
  return name.empty() ? nullptr : eng::materials().get(name);
}

// Only lengthens: existing entries stay, new ones are value-initialised (an empty string for
// names), and a list that is already longer is left alone.
template <class T>
void GrowTo(std::vector<T>& list, size_t size) {
  if (list.size() < size) list.resize(size);
}

void ShowRenderer(const eng::Ref<eng::Renderer>& r, bool shown) {
  if (eng::Renderer* p = r.get()) p->set_enabled(shown);
}

// Ratio 0 is the left end and 1 the right end. With maxX 200, a ratio of 0.25 gives -200 + 0.25 *
// 400 = -100.
float MarkerX(float maxX, float ratio) { return eng::lerp(-maxX, maxX, ratio); }

void MoveMarker(eng::RectTransform* marker, float x) {
  if (marker) marker->anchored_position.x = x;
}

}  // namespace

// The order of the steps matters: the bar is chosen before it is reset, the slots are thinned out
// before they are counted, and the colour lists are filled before the runners copy from them.
void PlayersParentScript::ForceStart() {
  playersParentScript = this;
  if (!gameManager) gameManager = GameManager::gameManager;
  screenshots = Prefs().get_int(keys::ScreenShots, 0) == 1;
  TakeProgressBarFromController();

  psContainer = world().create_object("PS Container");

  DetachInactiveSlots();
  // Slot indices are used here, so index 1 also empties the player's fill. The overload checks its
  // bounds, so a list with fewer than three markers is fine.
  for (int i = 0; i < kMarkerCount; ++i) UpdateProgressBar(i, 0.0f);

  const int slotCount = SlotCount();
  // Only the starting value: PlaceRunner adds 1 after each runner, so the loop below must visit
  // the slots from left to right.
  posIndex = LaneStart(slotCount);
  DrawMaterialsAndColours();

  for (int k = 0; k < slotCount; ++k) {
    eng::Object* slot = object()->child(static_cast<size_t>(k));
    PersScript* runner = slot ? slot->get_in_children<PersScript>(true) : nullptr;
    // A slot without a runner is passed over before PlaceRunner, so posIndex does not move on and
    // the next runner takes the lane it would have had. The slot still counts in slotCount.
    if (!runner) continue;
    SetUpRunner(*runner, *slot, k, slotCount);
  }

  // These are roster indices, so this walks persScripts and not the slots: the left bot sits in
  // slot 0 but has roster index 1.
  for (size_t i = 0; i < persScripts.size(); ++i)
    if (PersScript* p = persScripts[i].get()) p->SetPersIndex(static_cast<int>(i));

  // The player's marker keeps its authored look; the bots' take their colour.
  for (int k = 0; k < slotCount && k < static_cast<int>(progressBarIndicatorsTr.size()); ++k) {
    // Markers are stored by slot, so the runner is looked up through its slot again. Indexing
    // persScripts with k would mix up the player and the left bot. This has to follow the set-up
    // loop, where mainColor is assigned.
    eng::Object* slot = object()->child(static_cast<size_t>(k));
    PersScript* runner = slot ? slot->get_in_children<PersScript>(true) : nullptr;
    eng::RectTransform* marker = progressBarIndicatorsTr[static_cast<size_t>(k)].get();
    if (!runner || runner->isPlayer || !marker) continue;
    if (eng::Image* image = marker->object()->get<eng::Image>()) image->color = runner->mainColor;
  }
}

// Each link is replaced on its own, so a controller that has only some of them leaves the roster's
// values for the rest.
void PlayersParentScript::TakeProgressBarFromController() {
  GameManager* gm = gameManager.get();
  if (!gm) return;
  // A controller without a bar of its own (a test scene) leaves the roster's.
  if (gm->progressBar) progressBar = gm->progressBar;
  if (!gm->progressBarIndicatorsTr.empty()) progressBarIndicatorsTr = gm->progressBarIndicatorsTr;
  if (gm->progressBarCrownTr) progressBarCrownTr = gm->progressBarCrownTr;
}

void PlayersParentScript::DetachInactiveSlots() {
  // Only active slots race: an inactive one leaves the roster so that the
  // child count (and with it the lane table) counts runners that play.
  const std::vector<eng::Object*> slots = object()->children();
  // The loop runs over its own copy of the child list, because set_parent(nullptr) takes entries
  // out of the roster's children while it runs.
  for (eng::Object* slot : slots)
    if (!slot->active_self()) slot->set_parent(nullptr);
}

// Works on as many slots as mainMaterials has entries, not on the child count; SetUpRunner
// lengthens the lists for slots beyond that. The pools shrink as slots draw, so an earlier slot
// has the wider choice.
void PlayersParentScript::DrawMaterialsAndColours() {
  const size_t slots = mainMaterials.size();
  GrowTo(cuttedMaterials, slots);
  GrowTo(mainColors, slots);
  GrowTo(trailColors, slots);
  GrowTo(splashColors, slots);
  GrowTo(maskColors, slots);
  GrowTo(footprintsColors, slots);
  eng::Random& random = eng::shared_random();

  for (size_t k = 0; k < slots; ++k) {
    if (changeMainMaterials) {
      // This skips the colour reads at the end of the loop as well, so the player's slot keeps the
      // colours already in its lists.
      if (k == kPlayerSlot && !changePlayerMaterial) continue;
      // Measured anew for each slot, since every draw shortens both pools. The smaller size keeps
      // the drawn index valid in both if their lengths differ.
      const size_t pool = std::min(mainMaterialsContainer.size(), cuttedMaterialsContainer.size());
      const std::string& playerMaterial =
          mainMaterials.size() > kPlayerSlot ? mainMaterials[kPlayerSlot] : "";
      // True for entries the bots must leave alone. When the player draws too, nothing is reserved
      // and every entry is free.
      auto isPlayers = [&](size_t i) {
        return !changePlayerMaterial && mainMaterialsContainer[i] == playerMaterial;
      };
      // A pool holding nothing but the player's colour has nothing to give.
      bool anyFree = false;
      for (size_t i = 0; i < pool; ++i) anyFree = anyFree || !isPlayers(i);
      // Without a free entry the redraw loop below would never end. The slot then keeps its
      // current materials and still gets its colours from its cut material.
      if (anyFree) {
        size_t drawn = static_cast<size_t>(random.range_int(0, static_cast<int>(pool)));
        // Draws again until the entry is free. With four entries and the player's at index 2, a 2
        // is thrown back and 0, 1 or 3 is accepted. The number of draws therefore varies, and with
        // it the position in the shared random stream.
        while (isPlayers(drawn))
          drawn = static_cast<size_t>(random.range_int(0, static_cast<int>(pool)));
        // Both names come from the same index, which keeps body and cut material a matching pair.
        // The two erases below must use that index too, or all later pairs shift apart.
        mainMaterials[k] = mainMaterialsContainer[drawn];
        cuttedMaterials[k] = cuttedMaterialsContainer[drawn];
        // Taken out of both pools, so no two runners share a colour.
        mainMaterialsContainer.erase(mainMaterialsContainer.begin() +
                                     static_cast<std::ptrdiff_t>(drawn));
        cuttedMaterialsContainer.erase(cuttedMaterialsContainer.begin() +
                                       static_cast<std::ptrdiff_t>(drawn));
      }
    }
    const std::shared_ptr<eng::Material> cutMaterial = MaterialNamed(cuttedMaterials[k]);
    // White stands in when the slot has no cut material.
    const eng::Color mid = cutMaterial ? cutMaterial->get_color("_MidColor") : eng::Color::white();
    mainColors[k] = mid;
    trailColors[k] = mid;
    splashColors[k] = mid;
    maskColors[k] = mid;
    footprintsColors[k] = mid;
  }
}

// Copies the slot's entries into the runner, then dresses, names and places it. ForcedAwake comes
// last because it lets the runner set itself up from the values and links given here.
void PlayersParentScript::SetUpRunner(PersScript& runner, eng::Object& slot, int k, int slotCount) {
  const size_t s = static_cast<size_t>(k);
  // DrawMaterialsAndColours sized the lists by mainMaterials, which may be shorter than the number
  // of slots; growing them here keeps every [s] below in range.
  GrowTo(mainMaterials, s + 1);
  GrowTo(cuttedMaterials, s + 1);
  GrowTo(mainColors, s + 1);
  GrowTo(trailColors, s + 1);
  GrowTo(splashColors, s + 1);
  GrowTo(maskColors, s + 1);
  GrowTo(footprintsColors, s + 1);

  std::shared_ptr<eng::Material> main;
  if (setMainMaterials) {
    main = MaterialNamed(mainMaterials[s]);
  } else if (eng::Renderer* fill = runner.fill_SMR.get(); fill && fill->material_count() > 0) {
    main = fill->shared_materials.back();
    // The name is written back because PutOnShoes looks up the shoes' material through
    // mainMaterials, which then matches the body the runner really has.
    if (main) mainMaterials[s] = main->name;
  }
  runner.mainMaterial = main;
  runner.cuttedMaterial = MaterialNamed(cuttedMaterials[s]);
  runner.trailColor = trailColors[s];
  runner.mainColor = mainColors[s];
  runner.footprintsColor = footprintsColors[s];
  runner.splashColor = splashColors[s];
  runner.maskColor = maskColors[s];

  // Must come before PlaceRunner, which uses the curveYOffset set here as the runner's height.
  // SetUpIndication in turn needs the splashColor assigned above.
  PutOnShoes(runner, k);
  SetUpIndication(runner, slot, k);

  runner.switchIndicationOffOnPlay = switchIndicationOffOnPlay;
  runner.indicationFollowHead = followHead;
  runner.minIndicationYOffset = minIndicationYOffset;
  runner.maxIndicationYOffset = maxIndicationYOffset;
  runner.playersParentScript = this;

  eng::Animator* animator = runner.animator.get();
  if (runner.isPlayer) {
    // Slots are visited left to right, so the left bot's colour is already in the list when the
    // player's turn comes. Starting from an empty list: left bot, then player and left bot, then
    // player, left bot and right bot, which is roster order.
    indicatorColors.insert(indicatorColors.begin(), runner.splashColor);
    if (level >= 1 && level <= kLastIndicationLevel) {
      if (eng::Object* label = runner.playerIndication.get()) label->set_active(true);
      // Overrides the roster-wide value copied a few lines above, so it has to stay after that
      // assignment.
      runner.switchIndicationOffOnPlay = false;
    }
    if (animator) animator->set_bool("Stop Idle Change", false);
  } else {
    indicatorColors.push_back(runner.splashColor);
    if (animator) animator->play("Warming Up");
  }

  runner.pathRendererScript = pathRendererScript;
  PlaceRunner(runner, slot, k, slotCount);
  runner.gameManager = gameManager;
  runner.ForcedAwake();
}

// Shoes win when both flags are set. The flags belong to the roster, so each runner writes the
// same curveYOffset; on the gyroboard crowlYOffset keeps the runner's own value.
void PlayersParentScript::PutOnShoes(PersScript& runner, int k) {
  if (inShoeses) {
    runner.SwitchShoesOn();
    ShowRenderer(runner.left_Leg_SMR, true);
    ShowRenderer(runner.right_Leg_SMR, true);
    runner.hasShoeses = true;
    runner.SetShoesOnStart(MaterialNamed(mainMaterials[static_cast<size_t>(k)]));
    curveYOffset = kShoesCurveYOffset;
    runner.crowlYOffset = kShoesCrawlYOffset;
  } else if (onGyroboard) {
    ShowRenderer(runner.left_Leg_SMR, false);
    ShowRenderer(runner.right_Leg_SMR, false);
    runner.hasShoeses = false;
    runner.SwitchShoesOff();
    curveYOffset = onGyroboardYOffset;
    runner.onGyroboard = true;
  } else {
    ShowRenderer(runner.left_Leg_SMR, true);
    ShowRenderer(runner.right_Leg_SMR, true);
    runner.hasShoeses = false;
    runner.SwitchShoesOff();
    curveYOffset = kBareCurveYOffset;
    runner.crowlYOffset = kBareCrawlYOffset;
  }
}

// Colours the player's label and names the runner. The label is optional: without one the runner
// still gets its name.
void PlayersParentScript::SetUpIndication(PersScript& runner, eng::Object& slot, int k) {
  eng::Object* label = slot.find_deep("PlayerIndication");
  if (label && runner.isPlayer)
    if (eng::Image* image = label->get_in_children<eng::Image>(true))
      image->color = runner.splashColor;

  auto giveName = [&](const std::string& name) {
    runner.object()->set_name(name);
    runner.persName = name;
    // The player's label reads "You" in the player's language; its name stays the one that
    // marks the player.
    const eng::Localization* loc = eng::services().localization;
    // Only the text shown is translated. The object name and persName stay "You", so code
    // comparing them works in any language.
    const std::string shown = runner.isPlayer && name == "You" && loc && loc->has("Game.You")
                                  ? loc->get("Game.You")
                                  : name;
    if (label)
      if (eng::Text* text = label->get_in_children<eng::Text>(true)) text->set_text(shown);
  };
  // A slot's own name takes nothing from the list (and draws nothing from the random stream).
  const size_t s = static_cast<size_t>(k);
  if (s < slotNames.size() && !slotNames[s].empty()) {
    giveName(slotNames[s]);
    return;
  }
  // A runner keeps its template name when the list has no name left for it.
  const int count = static_cast<int>(botsNames.size());
  // Bots draw from index 1 up, so one that is set up before the player, as the left bot is, cannot
  // take entry 0.
  const int nameIndex = runner.isPlayer ? 0 : eng::shared_random().range_int(1, count);
  // Also covers an empty list: the player's index 0 is not below a count of 0, so nothing is read.
  if (nameIndex >= count) return;
  giveName(botsNames[static_cast<size_t>(nameIndex)]);
  // Has to follow giveName, which is handed a reference to this very entry.
  botsNames.erase(botsNames.begin() + nameIndex);
}

// Relies on posIndex from the previous call, so it must run once per runner in slot order.
// followerOffset is set even when the slot itself is left where it was authored.
void PlayersParentScript::PlaceRunner(PersScript& runner, eng::Object& slot, int k, int slotCount) {
  const eng::vec3 offset{posIndex * LaneWidth(slotCount), curveYOffset, 0.0f};
  if (positionPersesOnStart) slot.set_local_position(offset);
  runner.followerOffset = offset;
  // A lone runner is child 0 but reports as slot 1, so its progress reaches the player's fill and
  // marker.
  runner.siblingIndex = slotCount == 1 ? kPlayerSlot : k;
  posIndex += 1.0f;
}

// With a finish at 110, a runner at distance 60 has a ratio of (60 - 10) / (110 - 10) = 0.5. The
// runner's siblingIndex then selects the marker, as markers go by slot.
void PlayersParentScript::UpdateProgressBar(PersScript* thisPersScript) {
  if (!thisPersScript) return;
  // The finish distance comes with the start of the race, but a player
  // standing ready already reports; without a finish beyond the start the
  // ratio would read as complete and the crown could never come back.
  const float ratio = finishDistance > kProgressStartDistance
                          ? eng::inverse_lerp(kProgressStartDistance, finishDistance,
                                              thisPersScript->overallDistance)
                          : 0.0f;
  UpdateProgressBar(thisPersScript->siblingIndex, ratio);
}

void PlayersParentScript::UpdateProgressBar(int persIndex, float distRatio) {
  if (persIndex == kPlayerSlot)
    if (ProgressBarFill* fill = progressBar.get()) fill->SetFillAmount(distRatio);
  if (persIndex >= 0 && persIndex < static_cast<int>(progressBarIndicatorsTr.size()))
    MoveMarker(progressBarIndicatorsTr[static_cast<size_t>(persIndex)].get(),
               MarkerX(maxBarIndicatorX, distRatio));
  // A high-water mark: after a report of 0.4, another runner's 0.3 moves that runner's own marker
  // but leaves the crown at 0.4. Nothing here lowers it, so one ratio that is too high would hold
  // the crown there.
  maxDistRatio = std::max(maxDistRatio, distRatio);
  MoveMarker(progressBarCrownTr.get(), MarkerX(maxBarIndicatorX, maxDistRatio));
}

void PlayersParentScript::SwitchPersOn(int persIndex) {
  if (persIndex < 0 || persIndex >= static_cast<int>(persScripts.size())) return;
  PersScript* runner = persScripts[static_cast<size_t>(persIndex)].get();
  if (!runner) return;
  if (eng::Object* slot = SlotOf(runner)) slot->set_active(true);
  if (eng::Animator* animator = runner->animator.get()) animator->play("Warming Up");
}

// The runner only disappears from view: it keeps its roster entry and its lane, so SwitchPersOn
// can bring it back.
void PlayersParentScript::SwitchPersOff(int persIndex) {
  if (persIndex < 0 || persIndex >= static_cast<int>(persScripts.size())) return;
  PersScript* runner = persScripts[static_cast<size_t>(persIndex)].get();
  if (!runner) return;
  if (eng::Object* slot = SlotOf(runner)) slot->set_active(false);
}

void PlayersParentScript::RemoveOneBot() {
  constexpr size_t kRightBot = 2;
  // Acts only on a roster of exactly three. A second call finds two entries and does nothing.
  if (persScripts.size() > 3 || persScripts.size() <= kRightBot) return;
  PersScript* bot = persScripts[kRightBot].get();
  // Looked up before the slot is detached, because SlotOf recognises a slot by its parent being
  // the roster.
  eng::Object* slot = bot ? SlotOf(bot) : nullptr;

  persScripts.erase(persScripts.begin() + kRightBot);
  // The sorted list may have been re-ordered: the bot leaves it wherever it is.
  persScriptsSorted.erase(
      std::remove(persScriptsSorted.begin(), persScriptsSorted.end(), eng::Ref<PersScript>(bot)),
      persScriptsSorted.end());
  if (persSkinScripts.size() > kRightBot)
    persSkinScripts.erase(persSkinScripts.begin() + kRightBot);
  if (slot) {
    // Leaving the parent lowers the child count, so SlotCount below returns 2 and selects the
    // two-lane entries of both tables.
    slot->set_parent(nullptr);
    slot->set_active(false);
  }

  // The lanes are handed out in roster order (the player first) and mirrored,
  // so the player keeps the right-hand lane and the left bot the left one.
  const int slotCount = SlotCount();
  posIndex = LaneStart(slotCount);
  for (const eng::Ref<PersScript>& ref : persScripts) {
    PersScript* runner = ref.get();
    if (!runner) continue;
    // With a start of -0.5 and a width of 1.5, the player gets -(-0.5 * 1.5) = +0.75; posIndex
    // becomes 0.5 and the left bot gets -0.75. The height is the one left by PutOnShoes.
    const eng::vec3 offset{-(posIndex * LaneWidth(slotCount)), curveYOffset, 0.0f};
    if (eng::Object* runnerSlot = SlotOf(runner)) runnerSlot->set_local_position(offset);
    runner->followerOffset = offset;
    posIndex += 1.0f;
  }
}

void PlayersParentScript::SetJumpGameplay() {
  for (const eng::Ref<PersScript>& ref : persScripts)
    if (PersScript* runner = ref.get()) runner->jumpGameplay = true;
}

// SortPlayers only reorders what the sorted list already holds, so runners enter it through this
// copy, which also puts it back in roster order.
void PlayersParentScript::UpdateSortedList() { persScriptsSorted = persScripts; }

void PlayersParentScript::SortPlayers() {
  // An empty reference counts as -1 and so sorts behind a runner still at 0: distances 12, none
  // and 30 come out as 30, 12, none.
  auto distance = [](const eng::Ref<PersScript>& r) { return r ? r->overallDistance : -1.0f; };
  std::sort(persScriptsSorted.begin(), persScriptsSorted.end(),
            [&](const eng::Ref<PersScript>& a, const eng::Ref<PersScript>& b) {
              // The comparison must stay strict, since std::sort requires that equal elements
              // compare false both ways. Runners at equal distance may end up in either order.
              return distance(a) > distance(b);
            });
}

// Climbs from the runner's object until the parent is the roster. A runner whose slot has been
// detached reaches the top without a match and gives null.
eng::Object* PlayersParentScript::SlotOf(const PersScript* runner) const {
  if (!runner) return nullptr;
  for (eng::Object* o = runner->object(); o; o = o->parent())
    if (o->parent() == object()) return o;
  return nullptr;
}

// Counts every child, with or without a runner, and so is the number of racing slots only once
// DetachInactiveSlots has run.
int PlayersParentScript::SlotCount() const { return static_cast<int>(object()->child_count()); }

// The count itself is the index, so a race of three needs a table of at least four entries. A
// shorter table gives 0.
float PlayersParentScript::LaneStart(int slotCount) const {
  return slotCount >= 0 && slotCount < static_cast<int>(posIndeces.size())
             ? posIndeces[static_cast<size_t>(slotCount)]
             : 0.0f;
}

// Same indexing as LaneStart. A missing entry gives width 0, which puts all runners at x = 0 on
// top of each other.
float PlayersParentScript::LaneWidth(int slotCount) const {
  return slotCount >= 0 && slotCount < static_cast<int>(interBotDistances.size())
             ? interBotDistances[static_cast<size_t>(slotCount)]
             : 0.0f;
}

// Values worked out or handed over at run time, such as curveYOffset, posIndex, maxDistRatio and
// level, are not listed. ForceStart changes some listed ones, among them botsNames and the two
// material pools, so a visit after it sees what is left of them.
void PlayersParentScript::fields(eng::FieldVisitor& v) {
  v.field("gameManager", gameManager);
  v.field("pathRendererScript", pathRendererScript);
  v.field("persScripts", persScripts);
  v.field("persSkinScripts", persSkinScripts);
  v.field("botsNames", botsNames);
  v.field("slotNames", slotNames);
  v.field("mainMaterials", mainMaterials);
  v.field("cuttedMaterials", cuttedMaterials);
  v.field("refMaterials", refMaterials);
  v.field("mainMaterialsContainer", mainMaterialsContainer);
  v.field("cuttedMaterialsContainer", cuttedMaterialsContainer);
  v.field("shoesMaterials", shoesMaterials);
  v.field("changeMainMaterials", changeMainMaterials);
  v.field("changePlayerMaterial", changePlayerMaterial);
  v.field("setMainMaterials", setMainMaterials);
  v.field("mainColors", mainColors);
  v.field("trailColors", trailColors);
  v.field("splashColors", splashColors);
  v.field("maskColors", maskColors);
  v.field("footprintsColors", footprintsColors);
  v.field("indicatorColors", indicatorColors);
  v.field("inShoeses", inShoeses);
  v.field("onGyroboard", onGyroboard);
  v.field("onGyroboardYOffset", onGyroboardYOffset);
  v.field("lookAtCamera", lookAtCamera);
  v.field("switchIndicationOffOnPlay", switchIndicationOffOnPlay);
  v.field("followHead", followHead);
  v.field("minIndicationYOffset", minIndicationYOffset);
  v.field("maxIndicationYOffset", maxIndicationYOffset);
  v.field("positionPersesOnStart", positionPersesOnStart);
  v.field("posIndeces", posIndeces);
  v.field("interBotDistances", interBotDistances);
  v.field("progressBar", progressBar);
  v.field("progressBarIndicatorsTr", progressBarIndicatorsTr);
  v.field("progressBarCrownTr", progressBarCrownTr);
  v.field("maxBarIndicatorX", maxBarIndicatorX);
}
