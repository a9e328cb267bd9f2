// A component that writes every hook it receives into a shared journal, so
// tests can assert the exact order of calls.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace eng::test {

// Holds lines in the order they were added; one journal shared by several probes therefore shows
// how their hooks interleave.
struct Journal {
  std::vector<std::string> lines;
  void add(std::string s) { lines.push_back(std::move(s)); }
  void clear() { lines.clear(); }
};

class Probe : public Component {
  ENG_COMPONENT(Probe)
 public:
  Probe() = default;
  Probe(Journal* j, std::string name) : journal(j), label(std::move(name)) {}
  // Not owned. While it is null, note() drops the line, so a default-made probe is silent.
  Journal* journal = nullptr;
  std::string label;
  // Turns off only the hooks that repeat every frame; create, enable, start and the rest are still
  // written.
  bool log_frames = true;

 protected:
  void note(const char* hook) {
    // A probe labelled "c" writes "c.start" for its start hook.
    if (journal) journal->add(label + "." + hook);
  }
  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void on_start() override { note("start"); }
  void on_update() override {
    if (log_frames) note("update");
  }
  void on_physics_step() override {
    if (log_frames) note("physics");
  }
  void on_late_step() override {
    if (log_frames) note("late");
  }
  void on_destroy() override { note("destroy"); }
  void on_quit() override { note("quit"); }
};

// Sixty of these make one second, which is why the tests can turn seconds into frame counts.
inline constexpr float kFrame = 1.0f / 60.0f;

inline void run_frames(World& w, int n, float dt = kFrame) {
  for (int i = 0; i < n; ++i) w.frame(dt);
}

}  // namespace eng::test
