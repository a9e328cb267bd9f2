/*
 * Checks the service set that game code reaches through services(): the quiet defaults, the
 * temporary replacement by ServicesScope, and the headless haptics that stand in for a device. The
 * haptics test plays a fixed sequence and then checks it twice, in the object's own call list and
 * in the trace file.
 */
#include "engine/platform/services.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/platform/ads.h"
#include "engine/platform/audio.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/backends/headless/headless_haptics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/localization.h"
#include "trace_capture.h"

namespace eng::test {
namespace {

TEST(Services, TheDefaultsAreQuiet) {
  const Services quiet = default_services();
  EXPECT_FALSE(quiet.ads->is_rewarded_available());
  int answers = 0;
  // Starts true so that the false checked below can only have come from the callback.
  bool watched = true;
  quiet.ads->show_rewarded([&](bool w) {
    ++answers;
    watched = w;
  });
  EXPECT_EQ(answers, 0) << "the answer comes later, never inside the call";
  // The pending answer is delivered by update, so the locals captured by reference must still be
  // alive here.
  quiet.ads->update(0.1f);
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(watched);
  EXPECT_FALSE(quiet.haptics->supported());
  EXPECT_FALSE(quiet.audio->load_sound("x", {0.0f}, 44100));
}

TEST(Services, TestProgramsRunWithTheHeadlessServicesAndScopesRestoreThem) {
  const Services before = services();
  ASSERT_NE(before.ads, nullptr);
  ASSERT_NE(before.haptics, nullptr);
  ASSERT_NE(before.localization, nullptr);
  ASSERT_NE(before.audio, nullptr);
  EXPECT_NE(dynamic_cast<HeadlessAds*>(before.ads), nullptr);
  {
    HeadlessHaptics mine;
    // Declared after mine and so destroyed first: the old haptics are back in place before the
    // object they replaced them with is gone.
    ServicesScope scope(Services{nullptr, &mine});
    EXPECT_EQ(services().haptics, &mine);
    EXPECT_EQ(services().ads, before.ads) << "a null member keeps the current service";
    services().haptics->play(HapticPreset::Success);
    EXPECT_EQ(mine.calls().size(), 1u);
  }
  EXPECT_EQ(services().haptics, before.haptics);
}

TEST(HeadlessHaptics, RecordsAndTracesEveryCall) {
  World w;  // trace lines carry the current world's frame and time
  // One step of 1/60 s gives the frame 1 and t 0.0167 that the trace lines below expect.
  w.frame(1.0f / 60.0f);
  TraceCapture trace;
  HeadlessHaptics h;
  // Reports no support, yet the calls below are still recorded and traced.
  EXPECT_FALSE(h.supported());
  h.initialize();
  EXPECT_TRUE(h.initialized());
  const HapticPreset presets[] = {HapticPreset::Selection,    HapticPreset::Success,
                                  HapticPreset::Failure,      HapticPreset::LightImpact,
                                  HapticPreset::MediumImpact, HapticPreset::HeavyImpact,
                                  HapticPreset::SoftImpact};
  // initialize is call 0, so the presets take indices 1 to 7, transient 8, continuous 9 and
  // release 10.
  for (HapticPreset p : presets) h.play(p);
  h.transient(0.5f, 0.25f);
  h.continuous(1.0f, 0.75f, 0.2f);
  h.release();
  EXPECT_FALSE(h.initialized());

  std::vector<std::string> kinds;
  for (const auto& c : h.calls()) kinds.push_back(c.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"initialize", "selection", "success", "failure",
                                             "light", "medium", "heavy", "soft", "transient",
                                             "continuous", "release"}));
  EXPECT_EQ(h.calls()[9].duration, 0.2f);
  // Reading the lines closes the trace, so this has to come after the last haptic call.
  const std::vector<std::string> lines = trace.lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[4], R"({"frame":1,"t":0.0167,"event":"haptic","kind":"light"})");
  // Only the values a call has are written: a preset has none, transient has no duration, and
  // continuous has all three.
  EXPECT_EQ(
      lines[8],
      R"({"frame":1,"t":0.0167,"event":"haptic","kind":"transient","intensity":0.5,"sharpness":0.25})");
  EXPECT_EQ(
      lines[9],
      R"({"frame":1,"t":0.0167,"event":"haptic","kind":"continuous","intensity":1,"sharpness":0.75,"duration":0.2})");
}

}  // namespace
}  // namespace eng::test
