/*
 * Builds the finish staircase when the component starts, then dresses it in a second pass. Build
 * chains copies of the step template, each placed at the marker of the one before, and adds the
 * trophy panel at the end. UpdateMaterials then walks the children by index, carrying the band and
 * the step within it in member counters, and relies on the panel being the last child.
 * SetTargetPos belongs after both, because it detaches that panel.
 */
#include "game/obstacles/StairsScript.h"

#include <cmath>
#include <string>

#include "engine/anim/clip_player.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/data/instantiate.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/runner/PersScript.h"

namespace {

// The staircase is always this long, in bands of kStepsInGradient + 1 steps, whatever its data
// says: the climb's gem count and the camera moves are made for it.
constexpr int kStepsCount = 43;
// The counter runs from 0 to 6, so a band has 7 steps: 43 steps make six full bands and one step
// that opens the seventh.
constexpr int kStepsInGradient = 6;
// The gems ride a wave over the steps: sin(k / children * kGemWaveFrequency) * kGemWaveHeight.
constexpr float kGemWaveFrequency = 30.0f;
constexpr float kGemWaveHeight = 0.75f;

// The renderer that shows a step: its own, or the first one under it.
eng::Renderer* StepRenderer(eng::Object* step) {
  if (eng::Renderer* own = step->get<eng::Renderer>()) return own;
  return step->get_in_children<eng::Renderer>(true);
}

// Both material slots of the renderer drawn with the named material.
void PaintBothSlots(eng::Renderer* renderer, const std::string& materialName) {
  if (!renderer) return;
  std::shared_ptr<eng::Material> material = eng::materials().get(materialName);
  // Without a material both slots keep what they had.
  if (!material) return;
  renderer->set_shared_material(0, material);
  renderer->set_shared_material(1, material);
}

// "Step(Clone)" -> "Step 1": the steps are named like their template.
std::string StepName(std::string name) {
  static const std::string kClone = "(Clone)";
  const size_t at = name.find(kClone);
  if (at != std::string::npos) name.replace(at, kClone.size(), " 1");
  return name;
}

}  // namespace

void StairsScript::fields(eng::FieldVisitor& v) {
  v.field("stepGO", stepGO);
  v.field("stepsCount", stepsCount);
  v.field("colorRainbow", colorRainbow);
  v.field("rainbowColors", rainbowColors);
  v.field("darkMaterial", darkMaterial);
  v.field("lightMaterial", lightMaterial);
  v.field("stepsInGradient", stepsInGradient);
  v.field("finishMR", finishMR);
  v.field("multiplierMesh", multiplierMesh);
  v.field("multiplierInts", multiplierInts);
  v.field("faceLook", faceLook);
  v.field("raiseSteps", raiseSteps);
  v.field("trophyPanel", trophyPanel);
}

void StairsScript::on_start() { Build(); }

void StairsScript::Build() {
  // Set before the template check, so the static reference points here even when no stairs get
  // built.
  stairsScript = this;
  // Overwrites whatever the fields loaded from the level data.
  stepsInGradient = kStepsInGradient;
  stepsCount = kStepsCount;

  eng::Object* self = object();
  if (!stepGO) {
    eng::log_error(self->path() + ": StairsScript has no step template (stepGO); no stairs built");
    return;
  }
  // The first step stands at the staircase's own position; each later one stands where its
  // predecessor's second child lies in the world.
  placeForNewStep = self->position();
  const eng::quat rotation = self->rotation();
  for (int i = 0; i < stepsCount; ++i) {
    eng::Object* step = eng::instantiate(stepGO, placeForNewStep, rotation, self);
    // A temporary name: UpdateMaterials replaces it with the step's multiplier.
    step->set_name(StepName(step->name()));
    eng::Object* next = step->child(1);
    if (!next) {
      eng::log_error(self->path() + ": the step template '" + stepGO->name() +
                     "' has no second child to mark where the next step goes");
      // Gives up before the panel and the colouring; the step just made stays in place.
      return;
    }
    placeForNewStep = next->position();
  }

  if (trophyPanel) {
    // The template's own rotation, taken relative to the staircase, so the podium faces up the
    // stairs whichever way the track ends.
    thisTrophyPanel = eng::instantiate(trophyPanel, placeForNewStep,
                                       rotation * trophyPanel->local_rotation(), self);
    elevator = thisTrophyPanel->find_deep("Elevator");
    trophyTr = thisTrophyPanel->find_deep("Trophy");
    trophyGlow = thisTrophyPanel->find_deep("TrophyGlow");
    if (trophyTr)
      if (eng::ClipPlayer* spin = trophyTr->get<eng::ClipPlayer>()) {
        if (eng::ClipState* state = spin->main_state()) state->wrap_mode = eng::WrapMode::Loop;
        spin->play();
      }
  }
  // Has to follow the panel, since the pass counts it among the children when it picks out the
  // last step.
  UpdateMaterials();
}

void StairsScript::UpdateMaterials() {
  eng::Object* self = object();
  const size_t count = self->child_count();
  // Restarting the counters makes each pass begin at the first band.
  firstMaterialIndex = 0;
  secondMaterialIndex = 1;
  thisStepInGradient = 0;
  const int colours = static_cast<int>(rainbowColors.size());

  for (size_t k = 0; k < count; ++k) {
    eng::Object* child = self->child(k);
    // The last child is taken for the panel: it gets no label and does not advance the band.
    const bool isStep = k + 1 < count;
    // Null when there are no colours, in which case the renderers keep their materials.
    const std::string* band = firstMaterialIndex < colours
                                  ? &rainbowColors[static_cast<size_t>(firstMaterialIndex)]
                                  : nullptr;
    eng::Renderer* renderer = StepRenderer(child);

    if (colorRainbow) {
      // With 43 steps and the panel there are 44 children, so this is k = 42, the 43rd step.
      if (k + 2 == count) {
        // The last step stays plain: the podium starts right behind it.
        if (renderer) renderer->set_enabled(false);
      } else if (band) {
        PaintBothSlots(renderer, *band);
      }
    }

    if (eng::Object* gem = child->child(0)) {
      if (k > 0) {
        // For k = 2 of 44 children the angle is 2 / 44 * 30 = 1.36 radians, its sine 0.98 and the
        // lift about 0.73. The lift is added to the current position, so another pass would add it
        // again.
        const float wave =
            std::sin(static_cast<float>(k) / static_cast<float>(count) * kGemWaveFrequency) *
            kGemWaveHeight;
        gem->set_position(gem->position() + eng::world_up * wave);
      } else {
        // The bottom step offers no gem.
        gem->set_active(false);
      }
    }

    // The modulo lets the list be shorter than the colours: with 3 multipliers, band 4 takes entry
    // 1. The band index wraps at the colour count, so entries beyond that count are not reached.
    // An empty list gives 1.
    const int multiplier =
        multiplierInts.empty()
            ? 1
            : multiplierInts[static_cast<size_t>(firstMaterialIndex) % multiplierInts.size()];
    child->set_name(std::to_string(multiplier));

    if (faceLook && isStep) {
      // Only the head of a band is labelled and can take the multiplier mesh. The other steps just
      // lose their renderer; their objects stay active.
      if (thisStepInGradient == 0) {
        child->set_tag("StepMultiplier");
        eng::MeshFilter* filter = child->get<eng::MeshFilter>();
        // StepRenderer may have found the renderer below the step, so the mesh is looked for on
        // that same object.
        if (!filter && renderer) filter = renderer->object()->get<eng::MeshFilter>();
        if (filter && !multiplierMesh.empty()) {
          filter->mesh_name = multiplierMesh;
          filter->mesh = eng::meshes().get(multiplierMesh);
        }
        if (eng::Text* text = child->get_in_children<eng::Text>(true)) {
          text->set_text("x" + std::to_string(multiplier));
          text->set_enabled(true);
        }
      } else if (renderer) {
        renderer->set_enabled(false);
      }
    }

    if (isStep) {
      ++thisStepInGradient;
      // Greater than, not equal: the band changes after the step counted 6, which is the seventh.
      if (thisStepInGradient > stepsInGradient) {
        thisStepInGradient = 0;
        ++firstMaterialIndex;
        ++secondMaterialIndex;
        // With 5 colours the sixth band starts over at colour 0, and its multiplier starts over
        // with it.
        if (firstMaterialIndex >= colours) firstMaterialIndex = 0;
        if (secondMaterialIndex >= colours) secondMaterialIndex = 0;
      }
    }
  }

  // The index still holds the last step's band, because that step opened it and the panel did not
  // move it on. The elevator therefore matches the top of the stairs.
  if (elevator && firstMaterialIndex < colours)
    PaintBothSlots(StepRenderer(elevator), rainbowColors[static_cast<size_t>(firstMaterialIndex)]);
}

void StairsScript::SetTargetPos() {
  eng::Object* self = object();
  if (self->child_count() == 0) return;
  // Normally the panel. Once it has been detached, another call would aim at the top step instead.
  eng::Object* last = self->child(self->child_count() - 1);
  if (PersScript* player = PersScript::playerPersScript.get())
    player->stairsRunTargetPos = last->position() + eng::world_up;
  // If the marker is missing, podiumRunTargetPos keeps its earlier value and only a warning is
  // logged.
  if (thisTrophyPanel) {
    if (eng::Object* target = thisTrophyPanel->find_deep("PodiumTargetPos"))
      podiumRunTargetPos = target->position();
    else
      eng::log_warning(thisTrophyPanel->path() + ": the trophy panel has no 'PodiumTargetPos'");
  }
  // The panel leaves the staircase where it stands.
  if (last == thisTrophyPanel.get()) last->set_parent(nullptr);
}
