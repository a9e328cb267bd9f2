// CPU particle effects: gem bursts, squash splashes, dust behind runners. Particles live in world
// space, are emitted at the object's position along its forward within a cone, and are drawn by
// the renderer as camera-facing quads. Simulation is deterministic: the same seed and the same
// steps give the same particles, so screenshot tests can show them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/math/gradient.h"
#include "engine/math/math.h"

namespace eng {

struct Particle {
  vec3 position{0.0f};
  vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 0.1f;
  Color start_color;
};

class ParticleSystem : public Component {
  ENG_COMPONENT(ParticleSystem)
 public:
  // --- authored ---------------------------------------------------------------------------------
  float emission_rate = 10.0f;  // particles a second while emitting
  int burst_count = 0;          // emitted at once on every play()
  float lifetime = 1.0f;
  float start_speed = 2.0f;
  float start_size = 0.2f;
  Color start_color = Color::white();
  // Tints each particle by its age over its lifetime (0..1).
  Gradient color_over_lifetime;
  // Multiplies 9.81 m/s^2 downwards.
  float gravity_modifier = 0.0f;
  // Half-angle, degrees, of the cone around forward that particles leave in; 0 is a straight jet.
  float cone_angle = 25.0f;
  int max_particles = 500;
  bool play_on_awake = true;
  // Emitting stops after duration seconds unless looping.
  bool looping = true;
  float duration = 1.0f;
  int seed = 1;

  // --- control ----------------------------------------------------------------------------------
  // Starts (or resumes after pause) emitting; restarts the duration clock when stopped.
  void play();
  // Stops emitting; live particles keep moving until they die.
  void stop();
  // Freezes emission and every particle until play().
  void pause();
  // Removes every particle.
  void clear();
  // Emits n particles now.
  void emit(int n);
  // Advances by dt seconds (on_update calls it with the frame's scaled delta).
  void simulate(float dt);

  bool is_playing() const { return playing_ && !paused_; }
  bool is_paused() const { return paused_; }
  bool is_emitting() const { return playing_ && !paused_ && (looping || time_ < duration); }
  size_t particle_count() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // A particle's current colour: its start colour times the lifetime gradient.
  Color color_of(const Particle& p) const;

  void fields(FieldVisitor& v) override;

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void spawn_one();

  std::vector<Particle> particles_;
  Random random_;
  bool seeded_ = false;
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.0f;
  float emit_debt_ = 0.0f;
};

}  // namespace eng
