// The browser backend; see web_backend.h.
#include "engine/platform/backends/web/web_backend.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/platform/backends/desktop/desktop_ads.h"
#include "engine/platform/services.h"

namespace {

// clang-format off
// The page shows the placeholder as an overlay: null hides it.
EM_JS(void, holdrun_page_ad, (int showing, int rewarded, double progress), {
  if (typeof Module.holdrunAd !== 'function') return;
  Module.holdrunAd(showing ? {kind: rewarded ? 'rewarded' : 'interstitial', progress: progress} : null);
});
// clang-format on

constexpr const char* kCanvas = "#canvas";
// Frames longer than this (a stall, a tab switch the browser did not announce) count as this long,
// so the game never leaps.
constexpr double kLongestFrame = 0.1;

// Looks up the browser's `code` string, which names the key's position and not the character it
// types, so the keyboard layout does not matter. Both Enter keys give the same Key. When nothing
// matches, *out is left unset and the caller must not read it.
bool map_key(const char* code, eng::Key* out) {
  struct Pair {
    const char* code;
    eng::Key key;
  };
  static constexpr Pair kKeys[] = {
      {"Space", eng::Key::Space},    {"KeyF", eng::Key::F},
      {"KeyP", eng::Key::P},         {"KeyT", eng::Key::T},
      {"KeyY", eng::Key::Y},         {"Escape", eng::Key::Escape},
      {"Enter", eng::Key::Enter},    {"NumpadEnter", eng::Key::Enter},
      {"ArrowLeft", eng::Key::Left}, {"ArrowRight", eng::Key::Right},
      {"ArrowUp", eng::Key::Up},     {"ArrowDown", eng::Key::Down},
  };
  for (const Pair& p : kKeys)
    if (std::strcmp(code, p.code) == 0) {
      *out = p.key;
      return true;
    }
  return false;
}

}  // namespace

namespace eng {

// The state shared by the browser's callbacks and the frame calls. Callbacks run between frames
// and mostly just append to `events`; pump() hands those to the game's input in order and empties
// the queue. The callbacks hold a raw pointer to this struct, so its address must not change while
// they are registered.
struct WebBackend::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  DrawFrame draw;
  // Not owned: whoever calls set_ads() must keep the object alive or set null before it goes.
  DesktopAds* ads = nullptr;
  int width = 0, height = 0;
  double css_width = 1.0, css_height = 1.0;
  double last_now = 0.0;
  float frame_time = 1.0f / 60.0f;
  bool hidden = false;
  bool resumed = false;
  // The pointer's events since the last pump, in pixels from the bottom left.
  struct PointerEvent {
    // UpHere is a release without a position, used when the browser reports none; pump() passes it
    // on without a point.
    enum class Kind { Down, Move, Up, UpHere, KeyDown, KeyUp } kind;
    vec2 p;
    Key key = Key::Count;
  };
  std::deque<PointerEvent> events;
  bool finger_down = false;
  long finger = 0;
  bool mouse_down = false;
  // The ad overlay as the page last showed it.
  int shown_ad = -1;
  // Whole percent, or -1 with no ad. Together with shown_ad it lets end_frame() skip the call into
  // the page when nothing has changed.
  int shown_progress = -1;
  std::deque<double> frame_stamps;

  // CSS pixels relative to the canvas to drawable pixels with the origin at the bottom left.
  vec2 to_pixels(double x, double y) const {
    // With a canvas of 360 by 640 CSS pixels and a drawable of 1080 by 1920, both scales are 3, so
    // the point (90, 160) from the top left becomes (270, 1440) from the bottom left. A canvas
    // without size falls back to a scale of 1 to avoid dividing by zero.
    const double sx = css_width > 0.0 ? width / css_width : 1.0;
    const double sy = css_height > 0.0 ? height / css_height : 1.0;
    return {static_cast<float>(x * sx), static_cast<float>(height - y * sy)};
  }
  bool ad_showing() const { return ads && ads->screen(); }

  void resize() {
    emscripten_get_element_css_size(kCanvas, &css_width, &css_height);
    // Limits the cost on very dense screens: a ratio of 3.5 is drawn at 3, and a zoomed-out page
    // at 0.8 is still drawn at 1.
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, 3.0);
    const int w = std::max(1, static_cast<int>(std::lround(css_width * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(css_height * ratio)));
    // Setting a canvas's size clears it and reallocates its buffers even when the numbers are the
    // same, so it is done only on a change.
    if (w != width || h != height) {
      emscripten_set_canvas_element_size(kCanvas, w, h);
      width = w;
      height = h;
    }
  }

  static EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* m = static_cast<Impl*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      // The event lists the other fingers on the screen too; only the changed ones belong to this
      // event.
      if (!t.isChanged) continue;
      const vec2 p = m->to_pixels(t.targetX, t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        // Only the first finger is the pointer; others are ignored until it lifts.
        if (m->finger_down) continue;
        m->finger_down = true;
        m->finger = t.identifier;
        m->events.push_back({PointerEvent::Kind::Down, p});
      } else if (m->finger_down && t.identifier == m->finger) {
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
          m->events.push_back({PointerEvent::Kind::Move, p});
        } else {
          // Both touchend and touchcancel arrive here, so a touch the browser takes away also ends
          // as a release and frees the pointer for the next finger.
          m->finger_down = false;
          m->events.push_back({PointerEvent::Kind::Up, p});
        }
      }
    }
    // Taken: no scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
  }

  static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* m = static_cast<Impl*>(self);
    // Only the left button counts for presses and releases. Moves pass whatever the button field
    // says, since no button caused them.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const vec2 p = m->to_pixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      m->mouse_down = true;
      m->events.push_back({PointerEvent::Kind::Down, p});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
      // Releases reach the game wherever they happen, so a hold never sticks.
      if (!m->mouse_down) return EM_FALSE;
      m->mouse_down = false;
      m->events.push_back({PointerEvent::Kind::Up, p});
    } else {
      m->events.push_back({PointerEvent::Kind::Move, p});
    }
    return EM_TRUE;
  }

  static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto* m = static_cast<Impl*>(self);
    Key k;
    // Returning false leaves keys the game does not use to the browser.
    if (!map_key(e->code, &k)) return EM_FALSE;
    // A held key gives the game one press; the repeats are still taken, so the browser does not
    // act on them either.
    if (e->repeat) return EM_TRUE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // While an ad shows, Escape closes it and Space (the finger's stand-in) does nothing.
    if (down && m->ad_showing() && (k == Key::Escape || k == Key::Space)) {
      if (k == Key::Escape) m->ads->close_screen();
      // Only the press is swallowed here. The matching release still goes into the queue.
      return EM_TRUE;
    }
    m->events.push_back({down ? PointerEvent::Kind::KeyDown : PointerEvent::Kind::KeyUp, {}, k});
    return EM_TRUE;
  }

  static EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* m = static_cast<Impl*>(self);
    m->hidden = e->hidden != 0;
    // A finger or button held when the page went away is let go: its release never comes.
    if (m->hidden && (m->finger_down || m->mouse_down)) {
      m->finger_down = m->mouse_down = false;
      m->events.push_back({PointerEvent::Kind::UpHere, {}});
    }
    if (!m->hidden) m->resumed = true;
    return EM_FALSE;
  }
};

WebBackend::WebBackend() : impl_(std::make_unique<Impl>()) {}

// Listeners go first, while the Impl they point at still exists. The call removes all listeners
// registered through this API in the program, not only those set in open().
WebBackend::~WebBackend() {
  emscripten_html5_remove_all_event_listeners();
  if (impl_->context) emscripten_webgl_destroy_context(impl_->context);
}

bool WebBackend::open(const BackendConfig&, std::string* error) {
  Impl& m = *impl_;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  // Without an alpha channel the page behind the canvas cannot show through, whatever alpha the
  // game writes.
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_TRUE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  m.context = emscripten_webgl_create_context(kCanvas, &attrs);
  if (m.context <= 0) {
    if (error) *error = "this browser gives no WebGL2 context";
    return false;
  }
  emscripten_webgl_make_context_current(m.context);
  m.resize();

  emscripten_set_touchstart_callback(kCanvas, &m, EM_TRUE, &Impl::on_touch);
  emscripten_set_touchmove_callback(kCanvas, &m, EM_TRUE, &Impl::on_touch);
  emscripten_set_touchend_callback(kCanvas, &m, EM_TRUE, &Impl::on_touch);
  emscripten_set_touchcancel_callback(kCanvas, &m, EM_TRUE, &Impl::on_touch);
  emscripten_set_mousedown_callback(kCanvas, &m, EM_TRUE, &Impl::on_mouse);
  emscripten_set_mousemove_callback(kCanvas, &m, EM_TRUE, &Impl::on_mouse);
  // Presses are heard on the canvas but releases on the window, so a button let go outside the
  // canvas still ends the hold.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, &Impl::on_mouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, &Impl::on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &m, EM_TRUE, &Impl::on_key);
  emscripten_set_visibilitychange_callback(&m, EM_TRUE, &Impl::on_visibility);
  // Zero marks that no frame has been timed yet; pump() then uses 1/60 s for the first one.
  m.last_now = 0.0;
  return true;
}

// Starts a frame: measures time, fits the canvas, delivers the queued input, clears the target and
// last runs the services with the new frame time. end_frame() later draws into what was cleared
// here.
void WebBackend::pump(World& world) {
  Impl& m = *impl_;
  const double now = emscripten_get_now() / 1000.0;
  // The first frame, and the first after the page comes back, count as 1/60 s. Otherwise a gap of
  // 0.02 s is used as it is, and one of 0.25 s is cut to 0.1.
  if (m.last_now > 0.0 && !m.resumed) {
    const double dt = now - m.last_now;
    m.frame_time = static_cast<float>(dt > 0.0 ? std::min(dt, kLongestFrame) : 1.0 / 60.0);
  } else {
    m.frame_time = 1.0f / 60.0f;
  }
  m.resumed = false;
  m.last_now = now;
  m.frame_stamps.push_back(now);
  while (!m.frame_stamps.empty() && m.frame_stamps.front() < now - 1.0) m.frame_stamps.pop_front();

  m.resize();
  Input& input = world.input();
  for (const Impl::PointerEvent& e : m.events) {
    switch (e.kind) {
      case Impl::PointerEvent::Kind::Down: input.queue_pointer_down(e.p); break;
      case Impl::PointerEvent::Kind::Move: input.queue_pointer_move(e.p); break;
      case Impl::PointerEvent::Kind::Up: input.queue_pointer_up(e.p); break;
      case Impl::PointerEvent::Kind::UpHere: input.queue_pointer_up(); break;
      case Impl::PointerEvent::Kind::KeyDown: input.queue_key(e.key, true); break;
      case Impl::PointerEvent::Kind::KeyUp: input.queue_key(e.key, false); break;
    }
  }
  m.events.clear();
  input.set_screen_size(m.width, m.height);

  emscripten_webgl_make_context_current(m.context);
  glViewport(0, 0, m.width, m.height);
  // A clear respects the scissor box, so one left on by the last frame's drawing would leave part
  // of the screen uncleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.18f, 0.19f, 0.21f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  update_services(m.frame_time);
}

void WebBackend::end_frame(World& world) {
  Impl& m = *impl_;
  if (m.draw) m.draw(world, m.width, m.height);
  // The overlay follows the placeholder: shown, hidden, and its progress in whole percent.
  const AdScreen* ad = m.ads ? m.ads->screen() : nullptr;
  const int kind = ad ? (ad->kind == AdScreen::Kind::Rewarded ? 1 : 0) : -1;
  // Cutting to whole percent limits the calls into the page: progress of 0.567 becomes 56 and is
  // sent as 0.56, and nothing more is sent until it reaches 57.
  const int progress = ad ? static_cast<int>(ad->progress() * 100.0f) : -1;
  if (kind != m.shown_ad || progress != m.shown_progress) {
    holdrun_page_ad(ad != nullptr, kind == 1, progress / 100.0);
    m.shown_ad = kind;
    m.shown_progress = progress;
  }
}

float WebBackend::frame_time() const { return impl_->frame_time; }
void WebBackend::set_draw(DrawFrame draw) { impl_->draw = std::move(draw); }
void WebBackend::set_ads(DesktopAds* ads) { impl_->ads = ads; }
void WebBackend::close_ad() {
  if (impl_->ads) impl_->ads->close_screen();
}
int WebBackend::drawable_width() const { return impl_->width; }
int WebBackend::drawable_height() const { return impl_->height; }

float WebBackend::frames_per_second() const {
  const auto& s = impl_->frame_stamps;
  if (s.size() < 2) return 0.0f;
  // Counts the gaps between frames, not the stamps: 61 stamps spread over one second give 60. The
  // lower bound avoids dividing by zero when the stamps are equal.
  return static_cast<float>((s.size() - 1) / std::max(s.back() - s.front(), 1e-6));
}

}  // namespace eng
