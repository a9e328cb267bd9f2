// Particle emission and integration.
#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/data/fields.h"

namespace eng {

// Seeds the generator on first use only, so later plays continue the random sequence. Resuming
// from a pause returns before the burst and keeps the clock and the emission debt.
void ParticleSystem::play() {
  if (!seeded_) {
    random_.seed(static_cast<uint32_t>(seed));
    seeded_ = true;
  }
  if (paused_) {
    paused_ = false;
    playing_ = true;
    return;
  }
  if (!playing_) {
    time_ = 0.0f;
    emit_debt_ = 0.0f;
  }
  playing_ = true;
  if (burst_count > 0) emit(burst_count);
}

void ParticleSystem::stop() {
  playing_ = false;
  paused_ = false;
}

void ParticleSystem::pause() {
  if (playing_) paused_ = true;
}

void ParticleSystem::clear() { particles_.clear(); }

// Works while stopped or paused too, and drops what does not fit under max_particles: with 498
// alive and a limit of 500, emit(5) adds two.
void ParticleSystem::emit(int n) {
  if (!seeded_) {
    random_.seed(static_cast<uint32_t>(seed));
    seeded_ = true;
  }
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < max_particles; ++i) spawn_one();
}

void ParticleSystem::spawn_one() {
  const Object* o = object();
  // A uniform direction in the cone: yaw around forward, tilt away from it.
  const float yaw = random_.range_float(0.0f, 360.0f) * deg_to_rad;
  const float tilt = random_.range_float(0.0f, cone_angle) * deg_to_rad;
  // Tilt is measured from +Z, the forward axis: 0 gives (0, 0, 1) whatever the yaw, and 90 degrees
  // lies in the XY plane.
  const vec3 local_dir{std::sin(tilt) * std::cos(yaw), std::sin(tilt) * std::sin(yaw),
                       std::cos(tilt)};
  Particle p;
  p.position = o ? o->position() : vec3(0.0f);
  p.velocity = (o ? o->transform_direction(local_dir) : local_dir) * start_speed;
  p.lifetime = lifetime > 0.0f ? lifetime : 0.0f;
  p.size = start_size;
  p.start_color = start_color;
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (paused_ || dt <= 0.0f) return;
  const vec3 gravity{0.0f, -9.81f * gravity_modifier, 0.0f};
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity is updated before position, so this step's gravity already moves the particle;
    // swapping the two lines would change every path that has gravity.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Dead particles go before new ones are emitted, which frees their room under max_particles. New
  // ones start at age 0 and first move in the next step.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!is_emitting()) return;
  // Only the part of this step that is inside the duration emits.
  const float emitting_dt = looping ? dt : std::max(0.0f, std::min(dt, duration - time_));
  time_ += dt;
  emit_debt_ += emission_rate * emitting_dt;
  // The small allowance keeps sums of thirds (20 a second at 60 steps) from losing a particle.
  const int n = static_cast<int>(emit_debt_ + 1e-4f);
  // The fraction is carried over: at 10 a second and steps of 0.25 s the debt is 2.5, two are
  // emitted, and the 0.5 left makes the next step emit three.
  emit_debt_ -= static_cast<float>(n);
  emit(n);
}

Color ParticleSystem::color_of(const Particle& p) const {
  // A particle without a lifetime takes the gradient's end colour instead of dividing by zero.
  const float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
  return p.start_color * color_over_lifetime.evaluate(t);
}

void ParticleSystem::on_start() {
  if (play_on_awake) play();
}

void ParticleSystem::on_update() { simulate(world().time().delta_time()); }

void ParticleSystem::fields(FieldVisitor& v) {
  v.field("emission_rate", emission_rate);
  v.field("burst_count", burst_count);
  v.field("lifetime", lifetime);
  v.field("start_speed", start_speed);
  v.field("start_size", start_size);
  v.field("start_color", start_color);
  v.field("color_over_lifetime", color_over_lifetime);
  v.field("gravity_modifier", gravity_modifier);
  v.field("cone_angle", cone_angle);
  v.field("max_particles", max_particles);
  v.field("play_on_awake", play_on_awake);
  v.field("looping", looping);
  v.field("duration", duration);
  v.field("seed", seed);
}

}  // namespace eng
