// The game in a web page: the page's createHoldrun() starts this main with the flags it took from
// its address (see web/page.js); the browser then calls one frame per display refresh. The run's
// set-up, frame and end are the desktop's (apps/holdrun/app.h). The page reads the game's state
// and store through the exported functions below, and hears about the store and the first frame
// through the callbacks it put on the module.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "apps/holdrun/app.h"
#include "apps/holdrun/options.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/platform/backends/web/web_backend.h"
#include "engine/platform/localization.h"
#include "engine/platform/services.h"
#include "engine/store/store.h"
#include "game/race/GameSetup.h"
#include "game/race/InitialSceneScript.h"
#include "game/race/StoredKeys.h"
#include "game/track/TrackParentScript.h"

namespace {

// clang-format off
EM_JS(int, holdrun_page_wants_trace, (), { return typeof Module.holdrunTrace === 'function' ? 1 : 0; });
EM_JS(void, holdrun_page_trace, (const char* line, int length), {
  Module.holdrunTrace(UTF8ToString(line, length));
});
EM_JS(void, holdrun_page_ready, (), { if (typeof Module.holdrunReady === 'function') Module.holdrunReady(); });
EM_JS(void, holdrun_page_store_problem, (const char* text, int ok), {
  if (typeof Module.holdrunStoreProblem === 'function') Module.holdrunStoreProblem(UTF8ToString(text), !!ok);
});
// clang-format on

holdrun::App* g_app = nullptr;
// The game's own share of each frame (update and the GL calls, not the browser's drawing of them),
// averaged over the last 60 frames, in milliseconds.
double g_frame_ms[60] = {};
unsigned g_frames = 0;
bool g_told_ready = false;
std::string g_text;  // what the last exported call returned; valid until the next call

void SendTraceLine(std::string_view line, void*) {
  holdrun_page_trace(line.data(), static_cast<int>(line.size()));
}

std::string Localized(const char* key) {
  const eng::Localization* loc = eng::services().localization;
  return loc ? loc->get(key) : std::string(key);
}

// The store's notes go to the console whole; the player sees the short localized banner: one
// when the progress cannot be saved, one when it is saved again.
void WatchStore(eng::Store& store) {
  store.set_error_handler([](std::string_view text) {
    std::fprintf(stderr, "holdrun: %.*s\n", static_cast<int>(text.size()), text.data());
    const bool saved_again = text.find("saved the game's progress again") != std::string_view::npos;
    holdrun_page_store_problem(
        Localized(saved_again ? "Web.StorageSaved" : "Web.StorageRefused").c_str(),
        saved_again ? 1 : 0);
  });
}

void Frame() {
  if (!g_app) return;
  const double start = emscripten_get_now();
  const bool more = g_app->Frame();
  g_frame_ms[g_frames++ % 60] = emscripten_get_now() - start;
  if (!more) {
    emscripten_cancel_main_loop();
    g_app->Finish();
    g_app = nullptr;
    return;
  }
  if (!g_told_ready) {
    g_told_ready = true;
    holdrun_page_ready();
  }
}

}  // namespace

extern "C" {

// The game as the page's tests and tools read it: frame, time, frame rate, scene, level, whether
// the race is laid out, the runners and obstacles, and the advice for the player's next obstacle.
EMSCRIPTEN_KEEPALIVE const char* holdrun_web_state() {
  g_text = "{}";
  eng::World* world = g_app ? g_app->world() : nullptr;
  if (!world) return g_text.c_str();
  const auto* page = dynamic_cast<eng::WebBackend*>(g_app->backend());
  const TrackParentScript* track = TrackParentScript::trackParentScript.get();
  const bool ready = world->active_scene() == 1 && track && track->trackIsReady;
  g_text = "{\"frame\":" + std::to_string(world->time().frame_count()) +
           ",\"time\":" + eng::format_float(static_cast<float>(world->time().unscaled_time())) +
           ",\"fps\":" + eng::format_float(page ? page->frames_per_second() : 0.0f) +
           ",\"scene\":" + std::to_string(world->active_scene()) + ",\"level\":" +
           std::to_string(g_app->store() ? StoredKeys::GetLevel(*g_app->store()) : 0) +
           ",\"ready\":" + (ready ? "true" : "false");
  double cost = 0.0;
  const unsigned n = std::min(g_frames, 60u);
  for (unsigned i = 0; i < n; ++i) cost += g_frame_ms[i];
  g_text += ",\"frameMs\":" + eng::format_float(n ? static_cast<float>(cost / n) : 0.0f);
  if (ready) g_text += "," + RaceStateMembers() + ",\"advice\":" + PlayerPassAdvice();
  g_text += "}";
  return g_text.c_str();
}

// The whole store as one JSON object.
EMSCRIPTEN_KEEPALIVE const char* holdrun_web_store() {
  g_text = g_app && g_app->store() ? g_app->store()->to_json() : "{}";
  return g_text.c_str();
}

// The ad overlay's close button.
EMSCRIPTEN_KEEPALIVE void holdrun_web_close_ad() {
  if (auto* page = g_app ? dynamic_cast<eng::WebBackend*>(g_app->backend()) : nullptr)
    page->close_ad();
}

}  // extern "C"

int main(int argc, char** argv) {
  holdrun::Options options;
  if (const int code = holdrun::ParseCommandLine(argc, argv, &options); code >= 0) return code;
  if (holdrun_page_wants_trace()) eng::tracer().set_line_sink(&SendTraceLine, nullptr);
  // The page's own loading screen has shown since the navigation began (the browser's clock
  // counts from there): that time counts towards the loading scene's.
  InitialSceneScript::secondsSinceLaunch = [] { return emscripten_get_now() / 1000.0; };
  // Lives as long as the page: main returns at once and the browser calls the frames.
  static holdrun::App app;
  if (!app.Start(options)) {
    app.Finish();
    return 1;
  }
  g_app = &app;
  WatchStore(*app.store());
  // The store may have refused its first writes while the game started, before the page was
  // listening: say so now.
  if (!app.store()->in_sync())
    holdrun_page_store_problem(Localized("Web.StorageRefused").c_str(), 0);
  emscripten_set_main_loop(&Frame, 0, false);
  return 0;
}
