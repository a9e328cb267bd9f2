// Confetti over a screen: small pieces of paper in a few colours that fall, sway from side to side
// and tumble (a flat piece turning over shows its edge, so its width swings through zero and back).
// The pieces are made the first time the object becomes active, from a seed of their own, so every
// run shows the same shower and the race's shared random sequence is left alone. While the object
// is active they fall through its rectangle and come in again above its top edge; a clip player
// on the same object may scale the whole shower (a burst that opens out).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

class ConfettiShower : public eng::Component {
  ENG_COMPONENT(ConfettiShower)
 public:
  int pieceCount = 24;
  // The pieces take these in turn; none given draws white pieces.
  std::vector<eng::Color> colors;
  // Width and height of a piece, in the rectangle's units; each piece is scaled by 0.75 .. 1.25.
  eng::vec2 pieceSize{28.0f, 48.0f};
  // Units a second.
  float minFallSpeed = 300.0f;
  float maxFallSpeed = 600.0f;
  // How far a piece swings to each side of its line, and how long a swing takes (seconds).
  float swayWidth = 40.0f;
  float minSwayPeriod = 1.2f;
  float maxSwayPeriod = 2.4f;
  // Seconds for a piece to turn over once.
  float minFlipPeriod = 0.5f;
  float maxFlipPeriod = 1.2f;
  // Where the pieces start, as a share of the rectangle's height down from its top edge: 0 starts
  // them all at the top, 1 anywhere in it.
  float startDepth = 0.5f;
  int seed = 1;

  struct Piece {
    eng::Ref<eng::RectTransform> rect;
    // Across the rectangle, 0 .. 1.
    float across = 0.0f;
    // The start below the top edge, as a share of the height.
    float start = 0.0f;
    float speed = 0.0f;
    float swayPeriod = 1.0f;
    float flipPeriod = 1.0f;
    // Where in its swing and its turn the piece starts, 0 .. 1.
    float swayPhase = 0.0f;
    float flipPhase = 0.0f;
  };
  const std::vector<Piece>& pieces() const { return pieces_; }
  // Seconds the shower has fallen while active.
  float fallTime() const { return time_; }

  // Moves every piece on by dt seconds (the update does, with the frame's scaled time).
  void Advance(float dt);

  void fields(eng::FieldVisitor& v) override;

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void MakePieces();
  void Place(const Piece& p) const;

  std::vector<Piece> pieces_;
  float time_ = 0.0f;
};
