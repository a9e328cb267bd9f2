// A race world whose audio is the recording backend, with every sound the game plays loaded under
// its name (a short buzz is enough: only names, volumes and loops are looked at).
#pragma once

#include <string>
#include <vector>

#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/services.h"
#include "game/settings/GameSounds.h"
#include "tests/game/obstacles/obstacle_fixture.h"

namespace sounds_test {

inline const char* const kSoundNames[] = {
    "footstep_1", "footstep_2", "footstep_3",     "slice",         "squash",    "hit",
    "gem",        "saw_loop",   "low_blade_loop", "pendulum_loop", "press_loop"};

struct SoundWorld : obstacle_test::ObstacleWorld {
  eng::HeadlessAudio audio;
  eng::ServicesScope scope{eng::Services{nullptr, nullptr, nullptr, &audio}};

  void SetUp() override {
    ObstacleWorld::SetUp();
    for (const char* name : kSoundNames)
      audio.load_sound(name, std::vector<float>(4800, 0.1f), 48000);
    GameSounds::ResetFootstepSounds();
  }
  void TearDown() override {
    PersScript::playerPersScript = nullptr;
    ObstacleWorld::TearDown();
  }

  std::vector<std::string> Played() const {
    std::vector<std::string> out;
    for (const eng::HeadlessAudio::Play& p : audio.plays()) out.push_back(p.name);
    return out;
  }
  void SetSound(int value) { StoredKeys::SetSound(*store, value); }
};

}  // namespace sounds_test
