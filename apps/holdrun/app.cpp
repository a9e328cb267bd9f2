// The run's set-up, its frame and its end; see app.h. Everything the game itself does is under
// game/; this file only wires it to the platform.
#include "apps/holdrun/app.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/anim_json.h"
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
#ifdef HOLDRUN_HAS_WEB
#include "engine/platform/backends/web/web_audio.h"
#include "engine/platform/backends/web/web_backend.h"
#include "engine/platform/backends/web/web_haptics.h"
#endif
#include "engine/render/font.h"
#include "engine/render/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"
#include "engine/store/store.h"
#include "engine/ui/event_system.h"
#include "game/devtools/DebugDevMenu.h"
#include "game/devtools/InputSimulation.h"
#include "game/difficulty/ABTests.h"
#include "game/race/GameSetup.h"
#include "game/race/Prefs.h"
#include "game/settings/GameSounds.h"
#ifdef HOLDRUN_HAS_DEVUI
#include "engine/devui/dev_ui.h"
#include "game/devtools/view/DevMenuView.h"
#endif

namespace holdrun {

namespace {

// How long leaving waits for the store's last writes (a lock held by another process).
constexpr std::chrono::milliseconds kStoreFlushBudget{2000};

// Notes when the first event of a kind was emitted (--until).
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
  if (loc && renderer.ui())
    renderer.ui()->fonts().set_cjk_region(eng::cjk_region_for_language(loc->language_name()));
}

// Renders the world as it is now on an offscreen context of the window's size (so a headless run
// and a windowed one show the same layout), with the developer panel over it when it shows, and
// writes the PNG.
bool WriteScreenshot(eng::World& world, const std::string& path, int width, int height,
                     const std::function<const eng::OverlayDrawData*()>& top, std::string* why) {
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
    renderer.top_overlay = top;
    renderer.render(world, eng::FrameTarget{width, height});
    context->read_rgba(rgba);
  }
  return eng::write_png(path, width, height, rgba, why);
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

}  // namespace

// What one run holds. Members are declared in the order they are set up, so they are torn down
// the other way round: the window's renderer before the window, the services before the world.
struct App::Run {
  Options o;
  eng::Trace& trace = eng::tracer();
  // --log: written from whichever thread logs, under the log's own lock.
  std::FILE* log_file = nullptr;
  std::atomic<int> log_errno{0};
  int log_sink = 0;
  eng::World world;
  std::optional<GameContent> content;
  std::filesystem::path store_path;
  std::unique_ptr<eng::Store> store;
  eng::InputScript script;
  bool script_failed = false;
  eng::BackendConfig config;
  std::unique_ptr<eng::Backend> backend;
  eng::HeadlessBackend* headless = nullptr;
#ifdef HOLDRUN_HAS_DESKTOP
  eng::DesktopBackend* window = nullptr;
#endif
#ifdef HOLDRUN_HAS_WEB
  eng::WebBackend* page = nullptr;
#endif
#ifdef HOLDRUN_HAS_DEVUI
  // The developer panel's layer, before the renderers that draw it.
  std::unique_ptr<eng::DevUi> devui;
#endif
  std::unique_ptr<eng::FrameRenderer> window_renderer;
  eng::HeadlessAds headless_ads;
  eng::HeadlessHaptics headless_haptics;
  eng::HeadlessAudio headless_audio;
  eng::Localization localization;
  eng::Services services{&headless_ads, &headless_haptics, &localization, &headless_audio};
  std::unique_ptr<eng::DesktopAds> desktop_ads;
  std::unique_ptr<eng::Haptics> desktop_haptics;
  std::unique_ptr<eng::Audio> desktop_audio;
  std::optional<eng::ServicesScope> services_scope;
  UntilWatch watch;
  bool booted = false;
  bool over = false;
  int code = kExitOk;

  ~Run() { Release(); }

  // What the window and the screenshot draw over everything: the developer panel, when it shows.
  std::function<const eng::OverlayDrawData*()> TopOverlay() const {
#ifdef HOLDRUN_HAS_DEVUI
    if (const eng::DevUi* ui = devui.get()) return [ui] { return ui->draw_data(); };
#endif
    return {};
  }

  // Undoes what the run installed process-wide; safe to call twice.
  void Release() {
    if (log_sink) eng::remove_log_sink(log_sink);
    log_sink = 0;
    trace.set_listener(nullptr, nullptr);
    trace.close();
    if (log_file) std::fclose(log_file);
    log_file = nullptr;
    eng::set_clock(nullptr);
  }

  // Stops the run with this exit code (the first reason given wins).
  void End(int exit_code, const std::string& message = "") {
    if (over) return;
    over = true;
    code = exit_code;
    if (!message.empty()) PrintError(message);
  }

  std::string LogError() const {
    return "cannot write the log to " + o.log + ": " + std::strerror(log_errno.load());
  }

  // After each frame: whether the run is over, and how.
  void CheckEnd() {
    const uint64_t frame = world.time().frame_count();
    const double t = world.time().unscaled_time();
    if (script_failed) return End(kExitRuntime);
    if (!trace.error().empty()) return End(kExitRuntime, trace.error());
    if (log_errno.load() != 0) return End(kExitRuntime, LogError());
    if (watch.seen) return End(kExitOk);
    const bool quit = backend->quit_requested() || world.quit_requested();
    const bool limit = (o.frames && frame >= *o.frames) || (o.seconds && t + 1e-9 >= *o.seconds);
    const bool headless_limit = headless && !o.frames && !o.seconds && frame >= kHeadlessFrameLimit;
    if (!quit && !limit && !headless_limit) return;
    const std::string when = std::to_string(frame) + " frames (" + Seconds(t) + ")";
    if (!o.until.empty() && quit)
      return End(kExitRuntime, "--until " + o.until + ": the game quit after " + when +
                                   " without a '" + o.until + "' event");
    if (!o.until.empty())
      return End(kExitRuntime, "--until " + o.until + ": no '" + o.until + "' event in " + when);
    if (headless_limit && !quit)
      return End(kExitOk, "stopped after " + Seconds(t) +
                              " of game time, the most a headless run goes without --frames or "
                              "--seconds");
    End(kExitOk);
  }
};

App::App() = default;
App::~App() = default;

bool App::Start(const Options& options) {
  run_ = std::make_unique<Run>();
  Run& r = *run_;
  r.o = options;
  const Options& o = r.o;

  if (!o.bots.empty() && !SetForcedBotProfiles(o.bots)) {
    r.End(kExitBadInput, "--bots wants LEFT,RIGHT (two profile names), got '" + o.bots + "'");
    return false;
  }
  if (!o.autoplay.empty() && !SetAutoplayProfile(o.autoplay)) {
    r.End(kExitBadInput, "--autoplay wants a profile name (Perfect, Normal, NonStop, ...), got '" +
                             o.autoplay + "'");
    return false;
  }
  if (!o.cohort.empty() && !CohortFromName(o.cohort)) {
    r.End(kExitBadInput, "--cohort wants Control or LevelSelection, got '" + o.cohort + "'");
    return false;
  }
  if (!o.cohort.empty()) r.headless_ads.set_cohort(o.cohort);
  // A clip to replay is checked before the first frame, like an input script.
  if (!o.replay_input.empty()) {
    std::vector<eng::DataError> errors;
    if (!eng::load_clip_file(o.replay_input, "input", errors)) {
      for (const eng::DataError& e : errors) PrintError("--replay-input: " + eng::to_string(e));
      r.End(kExitBadInput);
      return false;
    }
  }
  InputSimulation::Configure(!o.record_input.empty()   ? InputSimulation::Mode::Record
                             : !o.replay_input.empty() ? InputSimulation::Mode::Replay
                                                       : InputSimulation::Mode::Off,
                             !o.record_input.empty() ? o.record_input : o.replay_input);
  DebugDevMenu::OpenAtStart(o.dev_menu);
#ifdef HOLDRUN_HAS_DEVUI
  r.devui = std::make_unique<eng::DevUi>();
  InstallDevMenuView(*r.devui);
  r.devui->install(r.world);
#endif

  // The game's log goes to the trace and to --log; the terminal shows its errors, and with
  // --verbose every line.
  eng::set_stderr_log_level(o.verbose ? eng::LogLevel::Info : eng::LogLevel::Error);
  // The trace and the log open first so the store's and the log's first lines are in them.
  if (!o.trace.empty()) {
    std::string err;
    if (!r.trace.open(o.trace, &err)) {
      r.End(kExitRuntime, err);
      return false;
    }
  }
  if (!o.log.empty()) {
    r.log_file = std::fopen(o.log.c_str(), "wb");
    if (!r.log_file) {
      r.log_errno = errno;
      r.End(kExitRuntime, r.LogError());
      return false;
    }
    std::setvbuf(r.log_file, nullptr, _IOLBF, 1 << 14);
  }
  r.log_sink = eng::add_log_sink([&r](eng::LogLevel level, std::string_view text) {
    eng::trace("log", {{"level", eng::log_level_name(level)}, {"text", text}});
    if (r.log_file && r.log_errno.load() == 0) {
      std::string line = std::string(eng::log_level_name(level)) + ": ";
      line += text;
      line += '\n';
      if (std::fwrite(line.data(), 1, line.size(), r.log_file) != line.size() ||
          std::ferror(r.log_file))
        r.log_errno = errno ? errno : EIO;
    }
  });

  std::vector<std::string> errors;
  r.content.emplace(r.world);
  if (!r.content->Load(DefaultContentDir(), &errors)) {
    for (const std::string& e : errors) PrintError(e);
    r.End(kExitBadInput);
    return false;
  }

  std::string report;
  r.store_path = o.store ? std::filesystem::path(*o.store) : eng::Store::default_path();
  r.store = eng::Store::open(r.store_path, &report);
  if (!report.empty()) {
    PrintError(report);
    eng::log_warning(report);
  }
  if (!r.store) {
    r.End(kExitRuntime, "cannot open the store at " + r.store_path.string());
    return false;
  }
  r.store->set_observer([](const eng::StoreEntry& e) {
    eng::tracer().emit_raw("store", "\"key\":" + eng::json_quote(e.key) + ",\"type\":\"" +
                                        eng::store_type_name(e.type) +
                                        "\",\"value\":" + e.value_json());
  });
  SetPrefs(r.store.get());

  if (!o.script.empty()) {
    std::string err;
    if (!r.script.load_file(o.script, &err)) {
      std::fprintf(stderr, "%s", err.c_str());
      if (!err.empty() && err.back() != '\n') std::fputc('\n', stderr);
      r.End(kExitBadInput);
      return false;
    }
  }
  r.script.set_click_handler(
      [&r](std::string_view path, std::string* why) { return eng::ui_click(r.world, path, why); });
  r.script.set_error_handler([&r](const std::string& message) {
    PrintError(message);
    r.script_failed = true;
  });

  // --size makes the headless screen, the window and the screenshot that size.
  if (o.width > 0 && o.height > 0) {
    r.config.screen_width = r.config.window_width = o.width;
    r.config.screen_height = r.config.window_height = o.height;
  }
  bool headless = o.headless;
#ifdef HOLDRUN_HAS_DESKTOP
  if (!headless) {
    std::string why;
    auto desktop = std::make_unique<eng::DesktopBackend>();
    if (desktop->open(r.config, &why)) {
      r.window = desktop.get();
      r.backend = std::move(desktop);
    } else {
      PrintError("no display (" + why + "); running headless");
      headless = true;
    }
  }
  if (r.window) {
    // The window's renderer lives on the window's context.
    r.window_renderer = std::make_unique<eng::FrameRenderer>();
    std::string why;
    if (r.window_renderer->init(&why)) {
      r.window_renderer->top_overlay = r.TopOverlay();
      r.window->set_draw(
          [renderer = r.window_renderer.get()](eng::World& w, int width, int height) {
            FollowLanguage(*renderer);
            renderer->render(w, eng::FrameTarget{width, height});
          });
    } else {
      // The game still runs and takes input; the player sees the clear colour and is told why.
      PrintError("the renderer cannot start: " + why);
      r.window_renderer.reset();
    }
  }
#elif defined(HOLDRUN_HAS_WEB)
  // In the browser the page's canvas is the window; without WebGL2 the page has already said so.
  if (!headless) {
    std::string why;
    auto page = std::make_unique<eng::WebBackend>();
    if (!page->open(r.config, &why)) {
      r.End(kExitRuntime, why);
      return false;
    }
    r.page = page.get();
    r.backend = std::move(page);
    r.window_renderer = std::make_unique<eng::FrameRenderer>();
    if (r.window_renderer->init(&why)) {
      r.page->set_draw([renderer = r.window_renderer.get()](eng::World& w, int width, int height) {
        FollowLanguage(*renderer);
        renderer->render(w, eng::FrameTarget{width, height});
      });
    } else {
      PrintError("the renderer cannot start: " + why);
      r.window_renderer.reset();
    }
  }
#else
  headless = true;
#endif

  // Headless runs are repeatable: the seed (1 unless one is given) decides the shared generator
  // and where the backend's clock starts, and that clock moves only with the frames. Windowed runs
  // keep the real clock and seed from it unless told otherwise.
  uint32_t seed = 1;
  if (o.seed)
    seed = *o.seed;
  else if (!headless)
    seed = static_cast<uint32_t>(eng::clock().tick_count_ms());
  if (!r.backend) {
    auto backend = std::make_unique<eng::HeadlessBackend>(seed);
    std::string why;
    if (!backend->open(r.config, &why)) {
      r.End(kExitRuntime, why);
      return false;
    }
    r.headless = backend.get();
    r.backend = std::move(backend);
    eng::set_clock(&r.headless->clock());
  }
  eng::shared_random().seed(seed);

  // Services: headless runs record every call into the trace; a window gets the desktop ones (an
  // analytics log next to the store, rumble, sound).
#ifdef HOLDRUN_HAS_DESKTOP
  if (!headless) {
    r.desktop_ads = std::make_unique<eng::DesktopAds>(
        (r.store_path.parent_path() / "analytics.jsonl").string());
    if (!o.cohort.empty()) r.desktop_ads->set_cohort(o.cohort);
    r.desktop_haptics = eng::make_desktop_haptics();
    std::string note;
    r.desktop_audio = eng::make_desktop_audio(&note);
    if (!note.empty()) eng::log_warning(note);
    r.services.ads = r.desktop_ads.get();
    r.services.haptics = r.desktop_haptics.get();
    r.services.audio = r.desktop_audio.get();
    r.window->set_ads(r.desktop_ads.get());
  }
#elif defined(HOLDRUN_HAS_WEB)
  if (!headless) {
    // The analytics log stays in the page's memory; the placeholders are the page's overlays.
    r.desktop_ads = std::make_unique<eng::DesktopAds>("/analytics.jsonl");
    if (!o.cohort.empty()) r.desktop_ads->set_cohort(o.cohort);
    r.desktop_haptics = eng::make_web_haptics();
    std::string note;
    r.desktop_audio = eng::make_web_audio(&note);
    if (!note.empty()) eng::log_warning(note);
    r.services.ads = r.desktop_ads.get();
    r.services.haptics = r.desktop_haptics.get();
    r.services.audio = r.desktop_audio.get();
    r.page->set_ads(r.desktop_ads.get());
  }
#endif
  // Headless runs load them too, so the recording backend knows each sound's length. A bad or
  // missing sound file is logged (and so traced) with its name; the game plays on without it.
  GameSounds::LoadSounds(*r.services.audio, DefaultContentDir(), &r.content->templates());
  {
    std::string err;
    if (!r.localization.load_directory(DefaultContentDir() + "/loc", &err)) {
      r.End(kExitBadInput, err);
      return false;
    }
    r.localization.set_language(o.lang.empty() ? eng::system_language(eng::environment_locale())
                                               : eng::language_from_option(o.lang));
  }
  r.services_scope.emplace(r.services);

  r.watch.event = o.until;
  if (!o.until.empty()) r.trace.set_listener(&UntilWatch::on_event, &r.watch);

  r.world.hooks().scene_loaded.push_back([](int index) {
    eng::trace("scene", {{"index", index}});
  });
  r.world.boot(0);
  r.booted = true;
  if (o.level) SetLevelCounters(*o.level);

  // Booting may already have produced the awaited event, or failed to write the trace.
  if (!r.trace.error().empty()) r.End(kExitRuntime, r.trace.error());
  if (r.watch.seen) r.End(kExitOk);
  return !r.over;
}

eng::Backend* App::backend() const { return run_ ? run_->backend.get() : nullptr; }
eng::Store* App::store() const { return run_ ? run_->store.get() : nullptr; }
eng::World* App::world() const { return run_ ? &run_->world : nullptr; }

bool App::Frame() {
  if (!run_ || run_->over) return false;
  Run& r = *run_;
  r.backend->pump(r.world);
  const float dt = r.backend->frame_time();
  r.script.apply(r.world, dt);
  r.world.frame(dt);
  if (r.o.trace_every > 0 &&
      r.world.time().frame_count() % static_cast<uint64_t>(r.o.trace_every) == 0)
    TraceState();
  r.backend->end_frame(r.world);
  r.CheckEnd();
  return !r.over;
}

int App::Finish() {
  if (!run_) return kExitOk;
  Run& r = *run_;
  int code = r.code;
  if (r.booted) {
    if (!r.o.screenshot.empty()) {
      std::string why;
      if (!WriteScreenshot(r.world, r.o.screenshot, r.config.window_width, r.config.window_height,
                           r.TopOverlay(), &why)) {
        PrintError("--screenshot: " + why);
        if (code == kExitOk) code = kExitRuntime;
      }
    }
    r.world.quit();
    // A recording that could not be saved (the reason is in the log, on stderr) fails the run.
    if (InputSimulation::RecordingFailed() && code == kExitOk) code = kExitRuntime;
  }
  if (r.store && !r.store->flush(kStoreFlushBudget)) {
    std::string keys;
    for (const std::string& k : r.store->unsaved_keys()) keys += (keys.empty() ? "" : ", ") + k;
    PrintError("could not save to " + r.store_path.string() + ": " + keys);
    if (code == kExitOk) code = kExitRuntime;
  }
  if (r.booted && r.o.dump_store) std::printf("%s\n", r.store->to_json().c_str());
  // No more log lines after this; then the log file and the trace are closed and checked.
  if (r.log_sink) eng::remove_log_sink(r.log_sink);
  r.log_sink = 0;
  const bool log_was_ok = r.log_errno.load() == 0;
  if (r.log_file && std::fclose(r.log_file) != 0 && log_was_ok) r.log_errno = errno;
  r.log_file = nullptr;
  if (log_was_ok && r.log_errno.load() != 0) {
    PrintError(r.LogError());
    if (code == kExitOk) code = kExitRuntime;
  }
  const bool trace_was_ok = r.trace.error().empty();
  r.trace.set_listener(nullptr, nullptr);
  r.trace.close();
  if (trace_was_ok && !r.trace.error().empty()) {
    PrintError(r.trace.error());
    if (code == kExitOk) code = kExitRuntime;
  }
  r.Release();
  run_.reset();
  return code;
}

}  // namespace holdrun
