/*
 * Builds a set of UI image pieces once, then works out each one's position and turn afresh every
 * frame from the total elapsed time. The random draws made at creation stay fixed in each piece's
 * record, so the running time is the only state that changes between frames. Creation and the
 * per-frame update share one placement routine, which is why a new piece is already in position
 * before the first update.
 */
#include "game/race/ConfettiShower.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "engine/ui/image.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

// The fractional part, in [0, 1) also for negative values.
float Wrap01(float v) { return v - std::floor(v); }

}  // namespace

void ConfettiShower::fields(eng::FieldVisitor& v) {
  v.field("pieceCount", pieceCount);
  v.field("colors", colors);
  v.field("pieceSize", pieceSize);
  v.field("minFallSpeed", minFallSpeed);
  v.field("maxFallSpeed", maxFallSpeed);
  v.field("swayWidth", swayWidth);
  v.field("minSwayPeriod", minSwayPeriod);
  v.field("maxSwayPeriod", maxSwayPeriod);
  v.field("minFlipPeriod", minFlipPeriod);
  v.field("maxFlipPeriod", maxFlipPeriod);
  v.field("startDepth", startDepth);
  v.field("seed", seed);
}

void ConfettiShower::on_start() {
  if (pieces_.empty()) MakePieces();
}

void ConfettiShower::on_update() { Advance(world().time().delta_time()); }

void ConfettiShower::MakePieces() {
  // The draws below come from this one generator in a fixed order, so adding, removing or
  // reordering one changes the look of every seed.
  eng::Random random(static_cast<uint32_t>(seed));
  for (int i = 0; i < pieceCount; ++i) {
    eng::Object* o = world().create_object("Piece " + std::to_string(i + 1), object());
    auto* rect = o->add<eng::RectTransform>();
    rect->anchor_min = rect->anchor_max = eng::vec2(0.0f, 1.0f);
    rect->pivot = eng::vec2(0.5f);
    // The size variation goes here because Place overwrites the local scale. The upper 1.25
    // matches the factor in Place's margin; change them together.
    rect->size_delta = pieceSize * random.range_float(0.75f, 1.25f);
    auto* image = o->add<eng::Image>();
    image->color =
        colors.empty() ? eng::Color::white() : colors[static_cast<size_t>(i) % colors.size()];
    image->raycast_target = false;
    Piece p;
    p.rect = rect;
    p.across = random.value();
    p.start = random.range_float(0.0f, startDepth);
    p.speed = random.range_float(minFallSpeed, maxFallSpeed);
    // The floor keeps Place from dividing by zero when a period is set to 0.
    p.swayPeriod = std::max(0.05f, random.range_float(minSwayPeriod, maxSwayPeriod));
    p.flipPeriod = std::max(0.05f, random.range_float(minFlipPeriod, maxFlipPeriod));
    p.swayPhase = random.value();
    p.flipPhase = random.value();
    pieces_.push_back(p);
    Place(p);
  }
}

void ConfettiShower::Advance(float dt) {
  time_ += dt;
  for (const Piece& p : pieces_) Place(p);
}

void ConfettiShower::Place(const Piece& p) const {
  eng::RectTransform* rect = p.rect.get();
  if (!rect) return;
  const eng::RectTransform* area = object()->get<eng::RectTransform>();
  const float height = area ? area->size().y : 0.0f;
  // A piece leaves below the bottom edge and comes in again above the top one, a piece's
  // length outside the rectangle at either end so that neither move shows.
  const float margin = std::max(pieceSize.x, pieceSize.y) * 1.25f;
  const float track = height + 2.0f * margin;
  const float fallen = p.start * height + margin + p.speed * time_;
  // With height 1000 and margin 60 the track is 1120: fallen 1100 gives 1040, just below the
  // bottom, and 1130 wraps to 10, giving -50, above the top.
  const float below_top = track > 0.0f ? track * Wrap01(fallen / track) - margin : 0.0f;
  const float sway = swayWidth * std::sin(kTwoPi * (time_ / p.swayPeriod + p.swayPhase));
  // Anchoring at a share of the width keeps the pieces spread when the rectangle is resized.
  rect->anchor_min.x = rect->anchor_max.x = p.across;
  rect->anchored_position = eng::vec2(sway, -below_top);
  // Turning over about its long axis: the width runs through zero to the back face and back.
  const float turn = std::cos(kTwoPi * (time_ / p.flipPeriod + p.flipPhase));
  rect->object()->set_local_scale(eng::vec3(turn, 1.0f, 1.0f));
}
