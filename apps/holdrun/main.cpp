// The game's executable: reads the command line, opens the store, the trace
// and a backend, and runs frames until told to stop. Everything the game
// itself does is under game/; this file only wires it to the platform.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/platform/audio_files.h"
#include "engine/platform/backend.h"
#include "engine/platform/backends/desktop/desktop_ads.h"
#include "engine/platform/backends/headless/headless_ads.h"
#include "engine/platform/backends/headless/headless_audio.h"
#include "engine/platform/backends/headless/headless_backend.h"
#include "engine/platform/backends/headless/headless_haptics.h"
#include "engine/platform/input_script.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#ifdef HOLDRUN_HAS_DESKTOP
#include "engine/platform/backends/desktop/desktop_audio.h"
#include "engine/platform/backends/desktop/desktop_backend.h"
#include "engine/platform/backends/desktop/desktop_haptics.h"
#endif
#include "engine/render/gl_context.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/store/store.h"
#include "engine/ui/event_system.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"

namespace {

struct Options {
  bool headless = false;
  std::string store;
  std::optional<uint32_t> seed;
  std::string lang;
  std::string script;
  std::string trace;
  int trace_every = 0;
  std::optional<uint64_t> frames;
  std::optional<double> seconds;
  std::string until;
  bool dump_store = false;
  std::string screenshot;
  std::optional<int> level;
  std::string bots;
  std::string autoplay;
};

constexpr int kExitOk = 0;
constexpr int kExitRuntime = 1;
constexpr int kExitBadInput = 2;

void print_error(const std::string& text) { std::fprintf(stderr, "holdrun: %s\n", text.c_str()); }

// Stops the run after the first event of a kind (--until).
struct UntilWatch {
  std::string event;
  bool seen = false;
  static void on_event(std::string_view e, void* ctx) {
    auto* self = static_cast<UntilWatch*>(ctx);
    if (!self->seen && e == self->event) self->seen = true;
  }
};

// Chinese and Japanese share code points but not glyph shapes: the CJK face follows the language
// the game is showing, which the player may change while it runs.
void FollowLanguage(eng::FrameRenderer& renderer) {
  const eng::Localization* loc = eng::services().localization;
  if (loc && renderer.ui()) renderer.ui()->fonts().set_cjk_region(eng::cjk_region_for_language(loc->language_name()));
}

// Renders the world as it is now on an offscreen context of the window's size (so a headless run
// and a windowed one show the same layout) and writes the PNG.
bool WriteScreenshot(eng::World& world, const std::string& path, int width, int height, std::string* why) {
  std::unique_ptr<eng::GlContext> context = eng::create_offscreen_context(width, height, why);
  if (!context) return false;
  if (!context->make_current()) {
    *why = "cannot make the offscreen context current";
    return false;
  }
  std::vector<uint8_t> rgba;
  {
    eng::FrameRenderer renderer;
    if (!renderer.init(why)) return false;
    FollowLanguage(renderer);
    renderer.render(world, eng::FrameTarget{width, height});
    context->read_rgba(rgba);
  }
  if (!eng::write_png(path, width, height, rgba)) {
    *why = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App cli{"Holdrun: hold to run, lift to stop."};
  cli.add_flag("--headless", o.headless, "No window and no audio; frames of exactly 1/60 s");
  cli.add_option("--store", o.store, "Preference store file (default: the user's data directory)");
  cli.add_option("--seed", o.seed, "Seed of the shared random generator");
  cli.add_option("--lang", o.lang, "Language code or name, instead of the system language");
  cli.add_option("--script", o.script, "Input script: lines of TIME ACTION [ARGS]")->check(CLI::ExistingFile);
  cli.add_option("--trace", o.trace, "Write a JSON Lines trace of the run");
  cli.add_option("--trace-every", o.trace_every, "Add a state line every N frames")->check(CLI::NonNegativeNumber);
  auto* frames = cli.add_option("--frames", o.frames, "Stop after N frames");
  auto* seconds = cli.add_option("--seconds", o.seconds, "Stop after S seconds of unscaled game time");
  auto* until = cli.add_option("--until", o.until, "Stop after the first trace event of this kind");
  frames->excludes(seconds)->excludes(until);
  seconds->excludes(until);
  cli.add_flag("--dump-store", o.dump_store, "Print the store as one JSON object at exit");
  cli.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG");
  cli.add_option("--level", o.level, "Start with the level counters set to level N")->check(CLI::PositiveNumber);
  cli.add_option("--bots", o.bots, "Force the two bots' profile names: LEFT,RIGHT");
  cli.add_option("--autoplay", o.autoplay, "Hand the player's runner to the bot driver on this profile");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? kExitOk : kExitBadInput;
  }

  if (!o.bots.empty() && !SetForcedBotProfiles(o.bots)) {
    print_error("--bots wants LEFT,RIGHT (two profile names), got '" + o.bots + "'");
    return kExitBadInput;
  }

  if (!o.autoplay.empty() && !SetAutoplayProfile(o.autoplay)) {
    print_error("--autoplay wants a profile name (Perfect, Normal, NonStop, ...), got '" + o.autoplay + "'");
    return kExitBadInput;
  }

  // The trace opens first so the store's and the log's first lines are in it.
  eng::Trace& trace = eng::tracer();
  if (!o.trace.empty()) {
    std::string err;
    if (!trace.open(o.trace, &err)) {
      print_error(err);
      return kExitBadInput;
    }
  }
  const int log_sink = eng::add_log_sink([](eng::LogLevel level, std::string_view text) {
    eng::trace("log", {{"level", eng::log_level_name(level)}, {"text", text}});
  });

  eng::World world;

  std::vector<std::string> errors;
  GameContent content(world);
  if (!content.Load(DefaultContentDir(), &errors)) {
    for (const std::string& e : errors) print_error(e);
    return kExitBadInput;
  }

  std::string report;
  const std::filesystem::path store_path = o.store.empty() ? eng::Store::default_path() : std::filesystem::path(o.store);
  std::unique_ptr<eng::Store> store = eng::Store::open(store_path, &report);
  if (!report.empty()) {
    print_error(report);
    eng::log_warning(report);
  }
  if (!store) {
    print_error("cannot open the store at " + store_path.string());
    return kExitRuntime;
  }
  store->set_observer([](const eng::StoreEntry& e) {
    eng::tracer().emit_raw("store", "\"key\":" + eng::json_quote(e.key) + ",\"type\":\"" +
                                        eng::store_type_name(e.type) + "\",\"value\":" + e.value_json());
  });
  SetPrefs(store.get());

  eng::InputScript script;
  if (!o.script.empty()) {
    std::string err;
    if (!script.load_file(o.script, &err)) {
      std::fprintf(stderr, "%s", err.c_str());
      if (!err.empty() && err.back() != '\n') std::fputc('\n', stderr);
      return kExitBadInput;
    }
  }
  bool script_failed = false;
  script.set_click_handler([&world](std::string_view path, std::string* why) { return eng::ui_click(world, path, why); });
  script.set_error_handler([&script_failed](const std::string& message) {
    print_error(message);
    script_failed = true;
  });

  std::unique_ptr<eng::Backend> backend;
  eng::BackendConfig config;
#ifdef HOLDRUN_HAS_DESKTOP
  // The window's renderer lives on the window's context, so it goes before the backend does.
  eng::DesktopBackend* window = nullptr;
  std::unique_ptr<eng::FrameRenderer> window_renderer;
  if (!o.headless) {
    std::string why;
    auto desktop = std::make_unique<eng::DesktopBackend>();
    if (desktop->open(config, &why)) {
      window = desktop.get();
      backend = std::move(desktop);
    } else {
      std::fprintf(stderr, "holdrun: no display (%s); running headless\n", why.c_str());
      o.headless = true;
    }
  }
  if (window) {
    window_renderer = std::make_unique<eng::FrameRenderer>();
    std::string why;
    if (window_renderer->init(&why)) {
      window->set_draw([r = window_renderer.get()](eng::World& w, int width, int height) {
        FollowLanguage(*r);
        r->render(w, eng::FrameTarget{width, height});
      });
    } else {
      // The game still runs and takes input; the player sees the clear colour and is told why.
      print_error("the renderer cannot start: " + why);
      window_renderer.reset();
    }
  }
#else
  o.headless = true;
#endif
  if (!backend) {
    backend = std::make_unique<eng::HeadlessBackend>();
    std::string why;
    if (!backend->open(config, &why)) {
      print_error(why);
      return kExitRuntime;
    }
  }

  // Headless runs are repeatable: their clock moves only with the frames and
  // the seed is fixed unless one is given. Windowed runs seed from the clock.
  eng::ManualClock manual_clock;
  if (o.headless) eng::set_clock(&manual_clock);
  uint32_t seed = 1;
  if (o.seed)
    seed = *o.seed;
  else if (!o.headless)
    seed = static_cast<uint32_t>(eng::clock().tick_count_ms());
  eng::shared_random().seed(seed);

  // Services: headless runs record every call into the trace; a window gets
  // the desktop ones (an analytics log next to the store, rumble, sound).
  eng::HeadlessAds headless_ads;
  eng::HeadlessHaptics headless_haptics;
  eng::HeadlessAudio headless_audio;
  eng::Localization localization;
  eng::Services services{&headless_ads, &headless_haptics, &localization, &headless_audio};
  std::unique_ptr<eng::DesktopAds> desktop_ads;
  std::unique_ptr<eng::Haptics> desktop_haptics;
  std::unique_ptr<eng::Audio> desktop_audio;
#ifdef HOLDRUN_HAS_DESKTOP
  if (!o.headless) {
    desktop_ads = std::make_unique<eng::DesktopAds>((store_path.parent_path() / "analytics.jsonl").string());
    desktop_haptics = eng::make_desktop_haptics();
    std::string note;
    desktop_audio = eng::make_desktop_audio(&note);
    if (!note.empty()) eng::log_warning(note);
    services.ads = desktop_ads.get();
    services.haptics = desktop_haptics.get();
    services.audio = desktop_audio.get();
    window->set_ads(desktop_ads.get());
  }
#endif
  {
    // Headless runs load them too, so the recording backend knows each sound's length.
    std::vector<std::string> sound_errors;
    eng::load_sound_directory(*services.audio, DefaultContentDir() + "/generated/sounds", &sound_errors);
    if (!o.headless)
      for (const std::string& e : sound_errors) eng::log_warning("Audio: " + e);
  }
  {
    std::string err;
    if (!localization.load_directory(DefaultContentDir() + "/loc", &err)) {
      print_error(err);
      return kExitBadInput;
    }
    localization.set_language(o.lang.empty() ? eng::system_language(eng::environment_locale())
                                             : eng::language_from_option(o.lang));
  }
  eng::ServicesScope services_scope(services);

  UntilWatch watch{o.until};
  if (!o.until.empty()) trace.set_listener(&UntilWatch::on_event, &watch);

  world.hooks().scene_loaded.push_back([](int index) { eng::trace("scene", {{"index", index}}); });
  world.boot(0);
  if (o.level) SetLevelCounters(*o.level);

  // Booting may already have produced the awaited event.
  while (!watch.seen) {
    backend->pump(world);
    const float dt = backend->frame_time();
    script.apply(world, dt);
    world.frame(dt);
    manual_clock.advance(dt);
    if (o.trace_every > 0 && world.time().frame_count() % static_cast<uint64_t>(o.trace_every) == 0) TraceState();
    backend->end_frame(world);
    if (script_failed || backend->quit_requested() || world.quit_requested()) break;
    if (o.frames && world.time().frame_count() >= *o.frames) break;
    if (o.seconds && world.time().unscaled_time() + 1e-9 >= *o.seconds) break;
    if (watch.seen) break;
  }
  int code = script_failed ? kExitRuntime : kExitOk;
  if (!o.screenshot.empty()) {
    std::string why;
    if (!WriteScreenshot(world, o.screenshot, config.window_width, config.window_height, &why)) {
      print_error("--screenshot: " + why);
      code = kExitRuntime;
    }
  }
  world.quit();
  if (o.dump_store) std::printf("%s\n", store->to_json().c_str());
  eng::remove_log_sink(log_sink);
  trace.set_listener(nullptr, nullptr);
  trace.close();
  eng::set_clock(nullptr);
  return code;
}
