// Every test program runs with the recording headless services installed, as a headless run of the
// game does, so a test that reads what the game asked of ads, haptics or audio needs no set-up.
#include <gtest/gtest.h>

#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/backends/headless/headless_haptics.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  static eng::HeadlessAds ads;
  static eng::HeadlessHaptics haptics;
  static eng::Localization localization;
  static eng::HeadlessAudio audio;
  eng::ServicesScope scope(eng::Services{&ads, &haptics, &localization, &audio});
  return RUN_ALL_TESTS();
}
