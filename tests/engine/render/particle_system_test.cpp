// Particle effects on the CPU: emission over time and in bursts, lifetime, gravity, the cone,
// play / stop / pause, and that a seed repeats a run exactly.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace {

using namespace eng;

// Drives ParticleSystem in fixed steps of a sixtieth of a second and checks counts, positions,
// velocities and colours against values worked out from the settings. Most tests set fields on an
// Effect, call play() or emit(), then advance with run(), which calls simulate() directly and
// leaves the world's frame loop out. The last test goes through World::frame instead, to cover
// starting without a call to play().
constexpr float kDt = 1.0f / 60.0f;

struct Effect {
  World w;
  Object* o = nullptr;
  ParticleSystem* ps = nullptr;
  Effect() {
    o = w.create_object("effect");
    ps = o->add<ParticleSystem>();
    ps->play_on_awake = false;
    // Long enough that nothing dies in a test that keeps it, so the count equals what was emitted.
    ps->lifetime = 100.0f;
  }
  void run(float seconds) {
    // Rounded, not truncated: kDt is inexact, and a quotient just under 30 for half a second would
    // lose a step.
    const int steps = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < steps; ++i) ps->simulate(kDt);
  }
};

TEST(ParticleSystem, EmitsAtItsRateAndForgetsParticlesPastTheirLifetime) {
  Effect e;
  e.ps->emission_rate = 30.0f;
  e.ps->play();
  e.run(1.0f);
  EXPECT_EQ(e.ps->particle_count(), 30u);

  Effect dying;
  dying.ps->emission_rate = 30.0f;
  dying.ps->lifetime = 0.5f;
  dying.ps->play();
  // Four lifetimes, so births and deaths have balanced: 30 a second times 0.5 s leaves 15, give or
  // take one at a step's edge.
  dying.run(2.0f);
  // Steady state: half a second of emission is alive.
  EXPECT_NEAR(static_cast<double>(dying.ps->particle_count()), 15.0, 1.0);
  for (const Particle& p : dying.ps->particles()) EXPECT_LT(p.age, 0.5f);
}

TEST(ParticleSystem, BurstsRespectTheCapAndOneShotsStopAfterTheirDuration) {
  Effect e;
  e.ps->emission_rate = 0.0f;
  e.ps->burst_count = 40;
  e.ps->max_particles = 25;
  e.ps->play();
  // No step has run and the rate is zero, so these all come from the burst inside play(), 40 cut
  // to 25.
  EXPECT_EQ(e.ps->particle_count(), 25u);

  Effect once;
  once.ps->emission_rate = 20.0f;
  once.ps->looping = false;
  once.ps->duration = 0.5f;
  once.ps->play();
  // Emission ends after 0.5 s at 20 a second, which makes 10; the other 1.5 s must add none.
  once.run(2.0f);
  EXPECT_EQ(once.ps->particle_count(), 10u);
  EXPECT_FALSE(once.ps->is_emitting());
}

TEST(ParticleSystem, StopLetsParticlesLiveOutAndPauseFreezesEverything) {
  Effect e;
  e.ps->emission_rate = 60.0f;
  e.ps->start_speed = 1.0f;
  e.ps->lifetime = 1.0f;
  e.ps->play();
  e.run(0.5f);
  const size_t alive = e.ps->particle_count();
  ASSERT_GT(alive, 0u);

  e.ps->pause();
  // A copy, because the steps that follow work on the system's own list.
  const std::vector<Particle> frozen = e.ps->particles();
  e.run(0.5f);
  EXPECT_TRUE(e.ps->is_paused());
  ASSERT_EQ(e.ps->particle_count(), frozen.size());
  EXPECT_EQ(e.ps->particles().back().position, frozen.back().position)
      << "nothing moves while paused";

  e.ps->play();
  EXPECT_TRUE(e.ps->is_playing());
  // Only 0.75 s of unpaused time has passed, less than the 1 s lifetime, so no particle has died
  // and the count can only grow.
  e.run(0.25f);
  EXPECT_GT(e.ps->particle_count(), alive) << "play after pause resumes emitting";

  e.ps->stop();
  const size_t at_stop = e.ps->particle_count();
  e.ps->simulate(kDt);
  EXPECT_LE(e.ps->particle_count(), at_stop) << "no new particles after stop";
  EXPECT_GT(e.ps->particle_count(), 0u) << "live ones keep going";
  // Longer than the 1 s lifetime, so even the particle emitted last has expired.
  e.run(1.1f);
  EXPECT_EQ(e.ps->particle_count(), 0u);
}

TEST(ParticleSystem, ParticlesLeaveInsideTheConeAndFallWithGravity) {
  Effect e;
  e.o->set_position({1, 2, 3});
  e.o->set_forward({1, 0, 0});
  e.ps->cone_angle = 20.0f;
  e.ps->start_speed = 4.0f;
  // Emits without play() and without a step, so the particles still sit at the object's position
  // with their starting velocity.
  e.ps->emit(50);
  for (const Particle& p : e.ps->particles()) {
    EXPECT_EQ(p.position, vec3(1, 2, 3));
    EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4f);
    // Within 20 degrees of the forward axis means a dot product of at least cos(20°), about 0.94.
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), vec3(1, 0, 0)),
              std::cos(20.0f * deg_to_rad) - 1e-5f);
  }

  Effect falling;
  falling.ps->start_speed = 0.0f;
  falling.ps->gravity_modifier = 2.0f;
  falling.ps->emit(1);
  falling.run(0.5f);
  // Twice 9.81 for half a second gives 9.81 downwards; the system was never played, yet its live
  // particles still move.
  EXPECT_NEAR(falling.ps->particles()[0].velocity.y, -9.81f, 1e-3f);
}

TEST(ParticleSystem, TheSeedRepeatsARunAndAnotherSeedDoesNot) {
  // Each call builds a fresh Effect, so the seed is the only thing that differs between runs.
  auto positions = [](int seed) {
    Effect e;
    e.ps->seed = seed;
    e.ps->emission_rate = 50.0f;
    e.ps->cone_angle = 45.0f;
    e.ps->play();
    e.run(0.5f);
    std::vector<vec3> out;
    for (const Particle& p : e.ps->particles()) out.push_back(p.position);
    return out;
  };
  EXPECT_EQ(positions(7), positions(7));
  EXPECT_NE(positions(7), positions(8));
}

TEST(ParticleSystem, ColourFollowsTheLifetimeGradient) {
  Effect e;
  e.ps->start_color = Color(1, 0.5f, 1, 1);
  e.ps->color_over_lifetime = Gradient::two_colors(Color::white(), Color(0, 1, 0, 0));
  Particle p;
  p.start_color = e.ps->start_color;
  p.lifetime = 2.0f;
  p.age = 1.0f;
  // Age 1 of 2 is halfway: the gradient gives (0.5, 1, 0.5, 0.5), and multiplying by the start
  // colour halves green.
  const Color c = e.ps->color_of(p);
  EXPECT_NEAR(c.r, 0.5f, 1e-5f);
  EXPECT_NEAR(c.g, 0.5f, 1e-5f);
  EXPECT_NEAR(c.a, 0.5f, 1e-5f);
}

TEST(ParticleSystem, PlaysOnItsFirstFrameWhenAskedTo) {
  World w;
  // Made without Effect, which turns play_on_awake off.
  ParticleSystem* ps = w.create_object("effect")->add<ParticleSystem>();
  ps->emission_rate = 60.0f;
  w.frame(kDt);
  EXPECT_TRUE(ps->is_playing());
  for (int i = 0; i < 30; ++i) w.frame(kDt);
  // About 30 are due after half a second at 60 a second; the lower bound leaves room for how the
  // first frame counts.
  EXPECT_GT(ps->particle_count(), 20u);
}

}  // namespace
