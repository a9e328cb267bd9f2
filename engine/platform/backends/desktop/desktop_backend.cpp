// The SDL2 window backend; see desktop_backend.h.
#include "engine/platform/backends/desktop/desktop_backend.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/world.h"
#include "engine/platform/backends/desktop/desktop_ads.h"
#include "engine/platform/services.h"

namespace eng {

namespace {

// The few GL calls the backend makes itself, fetched through SDL so the library needs no GLES link
// of its own. The ad screen is drawn with scissored clears only: no shader, no buffer, no state
// the renderer has to get back.
using GlClearColor = void (*)(float, float, float, float);
using GlClear = void (*)(unsigned);
using GlViewport = void (*)(int, int, int, int);
using GlScissor = void (*)(int, int, int, int);
using GlToggle = void (*)(unsigned);
constexpr unsigned kGlColorBufferBit = 0x00004000;
constexpr unsigned kGlScissorTest = 0x0C11;

struct Rgb {
  float r, g, b;
};

bool map_key(SDL_Keycode code, Key* out) {
  switch (code) {
    case SDLK_SPACE: *out = Key::Space; return true;
    case SDLK_f: *out = Key::F; return true;
    case SDLK_p: *out = Key::P; return true;
    case SDLK_t: *out = Key::T; return true;
    case SDLK_y: *out = Key::Y; return true;
    case SDLK_ESCAPE: *out = Key::Escape; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: *out = Key::Enter; return true;
    case SDLK_LEFT: *out = Key::Left; return true;
    case SDLK_RIGHT: *out = Key::Right; return true;
    case SDLK_UP: *out = Key::Up; return true;
    case SDLK_DOWN: *out = Key::Down; return true;
    case SDLK_BACKSPACE: *out = Key::Backspace; return true;
    case SDLK_DELETE: *out = Key::Delete; return true;
    case SDLK_HOME: *out = Key::Home; return true;
    case SDLK_END: *out = Key::End; return true;
    case SDLK_TAB: *out = Key::Tab; return true;
    // The developer menu's key.
    case SDLK_F1: *out = Key::F1; return true;
    default: return false;
  }
}

}  // namespace

struct DesktopBackend::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlClearColor gl_clear_color = nullptr;
  GlClear gl_clear = nullptr;
  GlViewport gl_viewport = nullptr;
  GlScissor gl_scissor = nullptr;
  GlToggle gl_enable = nullptr;
  GlToggle gl_disable = nullptr;
  DrawFrame draw;
  DesktopAds* ads = nullptr;
  float clear_color[4] = {0.18f, 0.19f, 0.21f, 1.0f};
  bool clear_each_frame = true;
  bool video = false;
  bool quit = false;
  int drawable_w = 0, drawable_h = 0;
  float frame_time = 1.0f / 60.0f;
  uint64_t last_pump = 0;
  bool finger_down = false;
  SDL_FingerID finger = 0;

  void close() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    video = false;
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  // Window units to drawable pixels with the origin at the bottom left.
  vec2 window_to_pixels(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(drawable_w) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(drawable_h) / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx,
            static_cast<float>(drawable_h) - static_cast<float>(y) * sy};
  }
  // Touch coordinates are 0..1 of the window from the top left.
  vec2 touch_to_pixels(float x, float y) const {
    return {x * static_cast<float>(drawable_w), (1.0f - y) * static_cast<float>(drawable_h)};
  }

  void fill(const AdRect& r, Rgb c) const;
  void draw_ad_screen(const AdScreen& ad) const;
  bool ad_showing() const { return ads && ads->screen(); }
  // A press while an ad shows goes to the ad screen; true when it took it.
  bool press_ad(vec2 p) { return ads && ads->press(p, drawable_w, drawable_h); }

  void handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches also arrive as synthetic mouse events; the finger events below handle them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // Releases always reach the game, so a hold that began before an ad does not stick.
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          const vec2 p = window_to_pixels(e.button.x, e.button.y);
          if (!press_ad(p)) input.queue_pointer_down(p);
        } else {
          input.queue_pointer_up(window_to_pixels(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || ad_showing()) break;
        input.queue_pointer_move(window_to_pixels(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
        // Only the first finger is the pointer; others are ignored until it lifts.
        if (finger_down || press_ad(touch_to_pixels(e.tfinger.x, e.tfinger.y))) break;
        finger_down = true;
        finger = e.tfinger.fingerId;
        input.queue_pointer_down(touch_to_pixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (finger_down && e.tfinger.fingerId == finger)
          input.queue_pointer_move(touch_to_pixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (finger_down && e.tfinger.fingerId == finger) {
          finger_down = false;
          input.queue_pointer_up(touch_to_pixels(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        Key k;
        if (e.key.repeat != 0 || !map_key(e.key.keysym.sym, &k)) break;
        // While an ad shows, Escape closes it and Space (the touch's stand-in) does nothing.
        if (e.type == SDL_KEYDOWN && ad_showing() && (k == Key::Escape || k == Key::Space)) {
          if (k == Key::Escape) ads->close_screen();
          break;
        }
        input.queue_key(k, e.type == SDL_KEYDOWN);
        break;
      }
      // Typed text, for the developer menu's text fields (SDL sends it while text input is on,
      // which it is by default on a desktop).
      case SDL_TEXTINPUT:
        if (!ad_showing()) input.queue_text(e.text.text);
        break;
      default: break;
    }
  }
};

void DesktopBackend::Impl::fill(const AdRect& r, Rgb c) const {
  gl_scissor(static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.width), 0),
             std::max(static_cast<int>(r.height), 0));
  gl_clear_color(c.r, c.g, c.b, 1.0f);
  gl_clear(kGlColorBufferBit);
}

// The placeholder: a dark screen, a coloured panel with a play sign standing for the video, the
// progress bar filling towards the end, and the close button with its cross.
void DesktopBackend::Impl::draw_ad_screen(const AdScreen& ad) const {
  const AdScreenLayout l = ad_screen_layout(drawable_w, drawable_h);
  const bool rewarded = ad.kind == AdScreen::Kind::Rewarded;
  gl_enable(kGlScissorTest);
  fill({0, 0, static_cast<float>(drawable_w), static_cast<float>(drawable_h)},
       {0.07f, 0.08f, 0.11f});
  fill(l.panel, rewarded ? Rgb{0.16f, 0.55f, 0.95f} : Rgb{0.98f, 0.55f, 0.16f});
  // The play sign: a triangle pointing right, drawn as thin vertical strips that shrink.
  const float size = std::min(l.panel.width, l.panel.height) * 0.35f;
  const float x0 = l.panel.x + (l.panel.width - size) * 0.5f;
  const float cy = l.panel.y + l.panel.height * 0.5f;
  constexpr int kStrips = 24;
  for (int i = 0; i < kStrips; ++i) {
    const float half = size * 0.5f * (1.0f - static_cast<float>(i) / kStrips);
    fill({x0 + size * static_cast<float>(i) / kStrips, cy - half, size / kStrips + 1.0f,
          2.0f * half},
         {1.0f, 1.0f, 1.0f});
  }
  fill(l.progress, {0.25f, 0.27f, 0.32f});
  AdRect done = l.progress;
  done.width *= ad.progress();
  fill(done, rewarded ? Rgb{0.35f, 0.85f, 0.45f} : Rgb{1.0f, 1.0f, 1.0f});
  fill(l.close, {0.32f, 0.34f, 0.40f});
  // The cross: two diagonals of small squares inside the button.
  constexpr int kSteps = 16;
  const float inset = l.close.width * 0.28f;
  const float span = l.close.width - 2.0f * inset;
  const float dot = std::max(span * 0.16f, 2.0f);
  for (int i = 0; i <= kSteps; ++i) {
    const float t = span * static_cast<float>(i) / kSteps;
    const float x = l.close.x + inset + t - dot * 0.5f;
    fill({x, l.close.y + inset + t - dot * 0.5f, dot, dot}, {1.0f, 1.0f, 1.0f});
    fill({x, l.close.y + l.close.height - inset - t - dot * 0.5f, dot, dot}, {1.0f, 1.0f, 1.0f});
  }
  gl_disable(kGlScissorTest);
}

DesktopBackend::DesktopBackend() : impl_(std::make_unique<Impl>()) {}

DesktopBackend::~DesktopBackend() { impl_->close(); }

bool DesktopBackend::open(const BackendConfig& config, std::string* error) {
  auto fail = [&](std::string why) {
    impl_->close();
    if (error) *error = std::move(why);
    return false;
  };
  impl_->close();
  // SDL would quietly fall back to an invisible offscreen window; without a display the player
  // is better told, and the game runs headless instead. An explicit driver is taken as meant.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(driver && *driver) && !(x11 && *x11) && !(wayland && *wayland))
    return fail("neither DISPLAY nor WAYLAND_DISPLAY is set");
  if (config.window_width <= 0 || config.window_height <= 0)
    return fail("the window needs a positive size");

  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(fmt::format("cannot start SDL video: {}", SDL_GetError()));
  impl_->video = true;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  impl_->window = SDL_CreateWindow(
      config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.window_width,
      config.window_height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl_->window) return fail(fmt::format("cannot open a window: {}", SDL_GetError()));
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context)
    return fail(fmt::format("cannot create an OpenGL ES 3.0 context: {}", SDL_GetError()));
  if (SDL_GL_MakeCurrent(impl_->window, impl_->context) != 0)
    return fail(fmt::format("cannot use the OpenGL ES context: {}", SDL_GetError()));
  // Vsync where the driver has it; pacing in end_frame covers the rest.
  if (config.vsync) SDL_GL_SetSwapInterval(1);

  impl_->gl_clear_color = reinterpret_cast<GlClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  impl_->gl_clear = reinterpret_cast<GlClear>(SDL_GL_GetProcAddress("glClear"));
  impl_->gl_viewport = reinterpret_cast<GlViewport>(SDL_GL_GetProcAddress("glViewport"));
  impl_->gl_scissor = reinterpret_cast<GlScissor>(SDL_GL_GetProcAddress("glScissor"));
  impl_->gl_enable = reinterpret_cast<GlToggle>(SDL_GL_GetProcAddress("glEnable"));
  impl_->gl_disable = reinterpret_cast<GlToggle>(SDL_GL_GetProcAddress("glDisable"));
  if (!impl_->gl_clear_color || !impl_->gl_clear || !impl_->gl_viewport || !impl_->gl_scissor ||
      !impl_->gl_enable || !impl_->gl_disable)
    return fail(
        "the OpenGL ES driver lacks one of glClear, glClearColor, glViewport, glScissor, glEnable");

  SDL_GL_GetDrawableSize(impl_->window, &impl_->drawable_w, &impl_->drawable_h);
  impl_->quit = false;
  impl_->finger_down = false;
  impl_->last_pump = 0;
  return true;
}

void DesktopBackend::pump(World& world) {
  Impl& m = *impl_;
  if (!m.window) return;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (m.last_pump != 0) {
    const double dt =
        static_cast<double>(now - m.last_pump) / static_cast<double>(SDL_GetPerformanceFrequency());
    m.frame_time = dt > 0.0 ? static_cast<float>(dt) : 1.0f / 60.0f;
  }
  m.last_pump = now;

  // The drawable size first, so this frame's events convert with the size they were made in.
  SDL_GL_GetDrawableSize(m.window, &m.drawable_w, &m.drawable_h);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      SDL_GL_GetDrawableSize(m.window, &m.drawable_w, &m.drawable_h);
    m.handle(e, world.input());
  }
  world.input().set_screen_size(m.drawable_w, m.drawable_h);

  SDL_GL_MakeCurrent(m.window, m.context);
  m.gl_viewport(0, 0, m.drawable_w, m.drawable_h);
  if (m.clear_each_frame) {
    // A scissor the renderer left on would clip the clear to its last viewport.
    m.gl_disable(kGlScissorTest);
    m.gl_clear_color(m.clear_color[0], m.clear_color[1], m.clear_color[2], m.clear_color[3]);
    m.gl_clear(kGlColorBufferBit);
  }
  update_services(m.frame_time);
}

void DesktopBackend::end_frame(World& world) {
  Impl& m = *impl_;
  if (!m.window) return;
  if (m.draw) {
    m.draw(world, m.drawable_w, m.drawable_h);
    // The renderer may leave its last pass's viewport; the overlay needs the whole drawable.
    m.gl_viewport(0, 0, m.drawable_w, m.drawable_h);
  }
  if (const AdScreen* ad = m.ads ? m.ads->screen() : nullptr) m.draw_ad_screen(*ad);
  SDL_GL_SwapWindow(m.window);
  const int fps = world.time().target_frame_rate();
  if (fps <= 0 || m.last_pump == 0) return;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m.last_pump) / freq;
  const double remaining = 1.0 / fps - elapsed;
  if (remaining > 0.001) SDL_Delay(static_cast<Uint32>(remaining * 1000.0));
}

float DesktopBackend::frame_time() const { return impl_->frame_time; }
bool DesktopBackend::quit_requested() const { return impl_->quit; }
bool DesktopBackend::has_window() const { return impl_->window != nullptr; }
int DesktopBackend::drawable_width() const { return impl_->drawable_w; }
int DesktopBackend::drawable_height() const { return impl_->drawable_h; }
void DesktopBackend::set_clear_each_frame(bool on) { impl_->clear_each_frame = on; }
void DesktopBackend::set_draw(DrawFrame draw) { impl_->draw = std::move(draw); }
void DesktopBackend::set_ads(DesktopAds* ads) { impl_->ads = ads; }

void DesktopBackend::set_clear_color(float r, float g, float b, float a) {
  impl_->clear_color[0] = r;
  impl_->clear_color[1] = g;
  impl_->clear_color[2] = b;
  impl_->clear_color[3] = a;
}

std::unique_ptr<Backend> make_desktop_backend(const BackendConfig& config, std::string* error) {
  auto backend = std::make_unique<DesktopBackend>();
  if (!backend->open(config, error)) return nullptr;
  return backend;
}

}  // namespace eng
