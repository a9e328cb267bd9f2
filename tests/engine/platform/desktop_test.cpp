// The SDL2 backend under SDL's offscreen video driver (EGL on Mesa): no display is needed. Where
// SDL cannot make even an offscreen window the tests skip, saying why.
#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define HOLDRUN_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOLDRUN_LSAN 1
#endif
#endif
#ifdef HOLDRUN_LSAN
#include <sanitizer/lsan_interface.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/backends/desktop/desktop_ads.h"
#include "engine/platform/backends/desktop/desktop_audio.h"
#include "engine/platform/backends/desktop/desktop_backend.h"
#include "engine/platform/backends/desktop/desktop_haptics.h"
#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/services.h"
#include "tests/machine_needs.h"
#include "trace_capture.h"

namespace eng::test {
namespace {

// Sets an environment variable for one scope (null unsets it).
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DesktopBackend, WithoutADisplayItSaysSo) {
  EnvVar driver("SDL_VIDEODRIVER", nullptr);
  EnvVar x11("DISPLAY", nullptr);
  EnvVar wayland("WAYLAND_DISPLAY", nullptr);
  std::string error;
  EXPECT_EQ(make_desktop_backend(BackendConfig{}, &error), nullptr);
  EXPECT_EQ(error, "neither DISPLAY nor WAYLAND_DISPLAY is set");
}

TEST(DesktopBackend, AFailingDriverIsReportedCleanly) {
  EnvVar driver("SDL_VIDEODRIVER", "no-such-driver");
  std::string error;
  EXPECT_EQ(make_desktop_backend(BackendConfig{}, &error), nullptr);
  EXPECT_EQ(error.rfind("cannot start SDL video: ", 0), 0u) << error;
}

// Mesa's GL driver keeps allocations to the end of the process and is unloaded before the leak
// check runs, so the check would blame unknown code. The window tests therefore skip the leak
// check (under the sanitizers); every other test of the room keeps it.
class LeakCheckPause {
 public:
#ifdef HOLDRUN_LSAN
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
#endif
};

class Offscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!backend.open(BackendConfig{}, &error))
      HOLDRUN_SKIP_OR_FAIL() << "no offscreen window here: " << error;
  }
  // Pushes an event as if the window system had sent it.
  static void push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void frame() {
    backend.pump(world);
    world.frame(backend.frame_time());
    backend.end_frame(world);
  }
  // The pixel at (x, y) from the bottom left of what was drawn last.
  static std::array<int, 3> pixel(int x, int y) {
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    unsigned char px[4] = {};
    if (read) read(x, y, 1, 1, 0x1908 /* RGBA */, 0x1401 /* UNSIGNED_BYTE */, px);
    return {px[0], px[1], px[2]};
  }
  // A left-button press or release at drawable pixel p (the offscreen window has one pixel per
  // window unit).
  void mouse(bool down, vec2 p) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(p.x);
    e.button.y = backend.drawable_height() - static_cast<int>(p.y);
    push(e);
  }

  LeakCheckPause pause;
  EnvVar driver{"SDL_VIDEODRIVER", "offscreen"};
  World world;
  DesktopBackend backend;
};

TEST_F(Offscreen, OpensAPortraitWindowAndClearsIt) {
  EXPECT_TRUE(backend.has_window());
  backend.set_clear_color(1.0f, 0.0f, 0.0f, 1.0f);
  backend.pump(world);
  EXPECT_EQ(world.input().screen_width(), backend.drawable_width());
  EXPECT_EQ(world.input().screen_height(), backend.drawable_height());
  EXPECT_EQ(backend.drawable_width() * 195, backend.drawable_height() * 90) << "9:19.5";
  using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
  auto read = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
  ASSERT_NE(read, nullptr);
  unsigned char px[4] = {};
  read(10, 10, 1, 1, 0x1908 /* RGBA */, 0x1401 /* UNSIGNED_BYTE */, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 0);
  world.frame(backend.frame_time());
  backend.end_frame(world);
  EXPECT_GT(backend.frame_time(), 0.0f);
  EXPECT_FALSE(backend.quit_requested());
}

TEST_F(Offscreen, MouseAndKeysReachTheWorldFromTheBottomLeft) {
  frame();
  const int h = backend.drawable_height();
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 45;
  down.button.y = 100;
  push(down);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  push(key);
  frame();
  EXPECT_TRUE(world.input().pointer_pressed());
  EXPECT_EQ(world.input().pointer_position(), vec2(45.0f, static_cast<float>(h - 100)));
  EXPECT_TRUE(world.input().key_down(Key::Space));

  // A touch's synthetic mouse twin is ignored; only the finger itself counts.
  SDL_Event twin = down;
  twin.type = SDL_MOUSEBUTTONUP;
  twin.button.which = SDL_TOUCH_MOUSEID;
  push(twin);
  frame();
  EXPECT_TRUE(world.input().pointer_held());

  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  up.button.state = SDL_RELEASED;
  push(up);
  frame();
  EXPECT_TRUE(world.input().pointer_released());
}

TEST_F(Offscreen, TheFirstFingerIsThePointer) {
  frame();
  const float w = static_cast<float>(backend.drawable_width());
  const float h = static_cast<float>(backend.drawable_height());
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 7;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;  // from the top
  push(f);
  SDL_Event second = f;
  second.tfinger.fingerId = 8;
  second.tfinger.x = 0.9f;
  push(second);
  frame();
  EXPECT_TRUE(world.input().pointer_pressed());
  EXPECT_EQ(world.input().pointer_position(), vec2(0.5f * w, 0.75f * h));
  SDL_Event lift = second;
  lift.type = SDL_FINGERUP;
  push(lift);
  frame();
  EXPECT_TRUE(world.input().pointer_held()) << "the second finger is not the pointer";
  lift.tfinger.fingerId = 7;
  push(lift);
  frame();
  EXPECT_TRUE(world.input().pointer_released());
}

// What the draw hook draws is what is presented; it gets the drawable's size.
TEST_F(Offscreen, TheDrawHookDrawsEachFrame) {
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  auto clear_color = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
  int calls = 0, width = 0, height = 0;
  backend.set_draw([&](World&, int w, int h) {
    ++calls;
    width = w;
    height = h;
    clear_color(0.0f, 1.0f, 0.0f, 1.0f);
    clear(0x00004000);
  });
  backend.set_clear_color(1.0f, 0.0f, 0.0f);
  frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(width, backend.drawable_width());
  EXPECT_EQ(height, backend.drawable_height());
  EXPECT_EQ(pixel(5, 5), (std::array<int, 3>{0, 255, 0}));
}

// After a resize the game, the draw hook and the mouse all work in the new size.
TEST_F(Offscreen, AResizedWindowIsTheNewScreen) {
  int width = 0, height = 0;
  backend.set_draw([&](World&, int w, int h) {
    width = w;
    height = h;
  });
  frame();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 800, 500);
  frame();
  EXPECT_EQ(world.input().screen_width(), 800);
  EXPECT_EQ(world.input().screen_height(), 500);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 500);
  mouse(true, {700.0f, 100.0f});
  frame();
  EXPECT_EQ(world.input().pointer_position(), vec2(700.0f, 100.0f))
      << "the origin moved to the new bottom";
}

// A placeholder ad covers the frame and takes the pointer: presses never reach the game, the close
// button ends it, and the game gets its presses back once it is gone.
TEST_F(Offscreen, AnAdScreenCoversTheFrameAndTakesThePointer) {
  const std::string path = scratch_path("analytics.jsonl");
  DesktopAds ads(path);
  ServicesScope scope(Services{&ads, nullptr, nullptr, nullptr});
  backend.set_ads(&ads);
  std::vector<bool> answers;
  ads.set_rewarded_seconds(60.0f);
  ads.show_rewarded([&](bool w) { answers.push_back(w); });
  frame();
  const AdScreenLayout l = ad_screen_layout(backend.drawable_width(), backend.drawable_height());
  // SDL's offscreen driver draws into a single-buffered surface, so the frame is still there.
  const auto at = [&](const AdRect& r, float fx, float fy) {
    return pixel(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy));
  };
  // Drivers may round a colour's last bit either way.
  const auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
    for (size_t i = 0; i < 3; ++i)
      if (std::abs(a[i] - b[i]) > 1) return false;
    return true;
  };
  EXPECT_TRUE(near(at(l.panel, 0.05f, 0.05f), {41, 140, 242})) << "the rewarded panel";
  EXPECT_TRUE(near(at(l.panel, 0.5f, 0.5f), {255, 255, 255})) << "the play sign";
  EXPECT_TRUE(near(at(l.close, 0.5f, 0.5f), {255, 255, 255})) << "the cross";
  EXPECT_TRUE(near(at(l.close, 0.5f, 0.1f), {82, 87, 102})) << "the button";
  EXPECT_TRUE(near(pixel(2, backend.drawable_height() - 2), {18, 20, 28}))
      << "the dark screen around";

  mouse(true, {l.panel.x + 4.0f, l.panel.y + 4.0f});
  frame();
  EXPECT_FALSE(world.input().pointer_pressed()) << "the ad took the press";
  EXPECT_NE(ads.screen(), nullptr);
  mouse(false, {l.panel.x + 4.0f, l.panel.y + 4.0f});
  frame();

  mouse(true, {l.close.x + l.close.width * 0.5f, l.close.y + l.close.height * 0.5f});
  frame();
  EXPECT_FALSE(world.input().pointer_pressed());
  EXPECT_EQ(ads.screen(), nullptr);
  mouse(false, {l.close.x + l.close.width * 0.5f, l.close.y + l.close.height * 0.5f});
  frame();
  EXPECT_EQ(answers, std::vector<bool>{false});

  mouse(true, {10.0f, 10.0f});
  frame();
  EXPECT_TRUE(world.input().pointer_pressed()) << "with the ad gone the game has the pointer again";
  mouse(false, {10.0f, 10.0f});
  frame();

  // On the keyboard Space stands for the touch, so it is the ad's too; Escape closes the ad.
  ads.set_interstitial_seconds(60.0f);
  ads.show_interstitial();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  push(key);
  frame();
  EXPECT_FALSE(world.input().key_down(Key::Space));
  EXPECT_NE(ads.screen(), nullptr);
  key.key.keysym.sym = SDLK_ESCAPE;
  push(key);
  frame();
  EXPECT_EQ(ads.screen(), nullptr);
  EXPECT_FALSE(world.input().key_down(Key::Escape))
      << "the game does not see the Escape that closed the ad";
  std::remove(path.c_str());
}

TEST_F(Offscreen, ClosingTheWindowRequestsQuit) {
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  frame();
  EXPECT_TRUE(backend.quit_requested());
}

TEST(DesktopAudio, WithoutADeviceItFallsBackToSilenceAndSaysSo) {
  EnvVar driver("SDL_AUDIODRIVER", "no-such-driver");
  LogCapture log;
  std::string note;
  std::unique_ptr<Audio> audio = make_desktop_audio(&note);
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(dynamic_cast<HeadlessAudio*>(audio.get()), nullptr);
  EXPECT_FALSE(note.empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
}

TEST(DesktopAudio, PlaysThroughSdlsDummyDevice) {
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  std::string note;
  std::unique_ptr<Audio> audio = make_desktop_audio(&note);
  if (dynamic_cast<HeadlessAudio*>(audio.get()))
    HOLDRUN_SKIP_OR_FAIL() << "no dummy audio driver: " << note;
  const SoundId s = audio->load_sound("vacuum", std::vector<float>(100, 0.2f), 22050);
  EXPECT_EQ(audio->find_sound("vacuum"), s);
  const VoiceId v = audio->play(s, 1.0f, true);
  EXPECT_TRUE(audio->is_playing(v));
  audio->stop(s);
  EXPECT_FALSE(audio->is_playing(v));
}

TEST(DesktopHaptics, WithoutAControllerCallsAreTracedAndHarmless) {
  TraceCapture trace;
  std::unique_ptr<Haptics> h = make_desktop_haptics();
  EXPECT_FALSE(h->supported());
  h->initialize();
  h->play(HapticPreset::HeavyImpact);
  h->continuous(0.5f, 0.5f, 0.1f);
  h->release();
  const std::vector<std::string> lines = trace.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], R"({"frame":0,"t":0,"event":"haptic","kind":"heavy"})");
}

// The presets a player feels: every one is felt, impacts grow from light to heavy on the heavy
// motor, and a pulse's sharpness only moves its strength between the motors.
TEST(DesktopHaptics, PresetsAndPulsesMapOntoTheTwoMotors) {
  const HapticPreset all[] = {HapticPreset::Selection,    HapticPreset::Success,
                              HapticPreset::Failure,      HapticPreset::LightImpact,
                              HapticPreset::MediumImpact, HapticPreset::HeavyImpact,
                              HapticPreset::SoftImpact};
  for (HapticPreset p : all) {
    const Rumble r = rumble_for(p);
    EXPECT_GT(r.milliseconds, 0) << haptic_preset_name(p);
    EXPECT_GT(r.low + r.high, 0.0f) << haptic_preset_name(p);
    EXPECT_LE(std::max(r.low, r.high), 1.0f) << haptic_preset_name(p);
  }
  EXPECT_LT(rumble_for(HapticPreset::LightImpact).low, rumble_for(HapticPreset::MediumImpact).low);
  EXPECT_LT(rumble_for(HapticPreset::MediumImpact).low, rumble_for(HapticPreset::HeavyImpact).low);
  EXPECT_LT(rumble_for(HapticPreset::SoftImpact).high, rumble_for(HapticPreset::HeavyImpact).high);

  struct Pulse {
    float intensity, sharpness, duration;
    Rumble expected;
  };
  const Pulse pulses[] = {
      {0.8f, 0.0f, 0.1f, {0.8f, 0.0f, 100}},
      {0.8f, 1.0f, 0.1f, {0.0f, 0.8f, 100}},
      {0.5f, 0.5f, 0.25f, {0.25f, 0.25f, 250}},
      {2.0f,
       -1.0f,
       -1.0f,
       {1.0f, 0.0f, 0}},  // out of range: clamped, and a negative length is none
  };
  for (const Pulse& p : pulses) {
    const Rumble r = rumble_for_pulse(p.intensity, p.sharpness, p.duration);
    EXPECT_FLOAT_EQ(r.low, p.expected.low) << p.intensity << " " << p.sharpness;
    EXPECT_FLOAT_EQ(r.high, p.expected.high) << p.intensity << " " << p.sharpness;
    EXPECT_EQ(r.milliseconds, p.expected.milliseconds) << p.duration;
  }
}

}  // namespace
}  // namespace eng::test
