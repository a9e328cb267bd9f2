// Hit-testing and the press / release / click / drag sequence. Runs from the
// frame hook before the per-frame updates, and from ui_click for scripted
// input.
#include "engine/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tap_area.h"
#include "engine/ui/toggle.h"

namespace eng {

// Calls into controls on behalf of the free functions below.
struct UiDispatch {
  static bool live(const Control* c) { return c && c->is_live(); }
  static bool usable(const Control* c) { return live(c) && c->interactable(); }
  static void down(Control* c, const PointerEvent& e) { c->handle_down(e); }
  static void up(Control* c, const PointerEvent& e) { c->handle_up(e); }
  static void click(Control* c, const PointerEvent& e) { c->handle_click(e); }
  static bool takes_drag(const Control* c) { return c->takes_drag(); }
  static void set_pressed(Control* c, bool on) { c->pressed_ = on; }
};

namespace {

// The hook is a named type so install_ui can recognise it among the others.
struct UiFrameHook {
  World* world;
  void operator()() const {
    if (EventSystem* es = active_event_system(*world)) es->process();
  }
};

bool catches_pointer(const Object* o) {
  for (const auto& c : o->components()) {
    if (!c->is_live()) continue;
    if (const auto* g = component_cast<Graphic>(c.get()); g && g->raycast_target) return true;
    if (component_cast<Control>(c.get())) return true;
  }
  return false;
}

bool has_enabled_mask(const Object* o) {
  for (const RectMask* m : o->get_all<RectMask>())
    if (m->enabled()) return true;
  return false;
}

// Topmost first: later children (and their subtrees) before earlier ones, a
// subtree before the object it hangs from. Nested canvases are hit-tested as
// canvases of their own, so they are passed over here.
Object* hit_in(Object* o, vec2 p, bool is_canvas_root) {
  if (!o->active_in_hierarchy()) return nullptr;
  if (!is_canvas_root && o->get<Canvas>()) return nullptr;
  const RectTransform* rt = o->get<RectTransform>();
  if (rt && has_enabled_mask(o) && !rt->screen_rect().contains(p)) return nullptr;
  const auto& kids = o->children();
  for (size_t i = kids.size(); i-- > 0;)
    if (Object* hit = hit_in(kids[i], p, false)) return hit;
  if (rt && catches_pointer(o) && rt->screen_rect().contains(p)) return o;
  return nullptr;
}

// Sibling indices from the root down: comparing them orders objects as the
// hierarchy is drawn.
std::vector<int> hierarchy_order(const Object* o) {
  std::vector<int> key;
  for (; o; o = o->parent()) key.push_back(o->sibling_index());
  std::reverse(key.begin(), key.end());
  return key;
}

Control* first_control(Object* o, bool enabled_only) {
  for (const auto& c : o->components())
    if (auto* ctl = component_cast<Control>(c.get()); ctl && !ctl->destroyed())
      if (!enabled_only || ctl->is_live()) return ctl;
  return nullptr;
}

Control* drag_control_for(Object* hit) {
  for (Object* o = hit; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* ctl = component_cast<Control>(c.get());
          ctl && UiDispatch::live(ctl) && UiDispatch::takes_drag(ctl))
        return ctl;
  return nullptr;
}

Object* find_in_roots(World& world, std::string_view path, bool want_active) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  const size_t slash = path.find('/');
  const std::string_view root_name = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (Object* root : world.roots()) {
    if (root->name() != root_name) continue;
    Object* o = rest.empty() ? root : root->find_child(rest);
    if (o && (!want_active || o->active_in_hierarchy())) return o;
  }
  return nullptr;
}

bool refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace

// --- the component -------------------------------------------------------------

void EventSystem::fields(FieldVisitor& v) { v.field("drag_threshold", drag_threshold); }

void EventSystem::on_create() { install_ui(world()); }

PointerEvent EventSystem::event_at(vec2 at) const { return {at, press_position_, last_delta_}; }

void EventSystem::process() {
  const Input& in = world().input();
  const bool pressed = in.pointer_pressed();
  const bool released = in.pointer_released();
  // Both edges in one frame: a quick tap (down, then up), or a release
  // followed by a new press when the pointer is still held.
  if (released && pressed && in.pointer_held()) {
    release(last_position_);
    press(in.press_position());
    if (in.pointer_position() != last_position_) move(in.pointer_position());
    return;
  }
  if (pressed) press(in.press_position());
  if (press_active_ && in.pointer_position() != last_position_) move(in.pointer_position());
  if (released) release(in.pointer_position());
}

void EventSystem::press(vec2 at) {
  reset_press();
  press_active_ = true;
  press_position_ = last_position_ = at;
  last_delta_ = vec2(0.0f);
  Object* hit = ui_hit_test(world(), at);
  if (!hit) return;
  Control* c = control_for(hit);
  press_control_ = c;
  drag_control_ = drag_control_for(hit);
  const PointerEvent e = event_at(at);
  // A control that is not interactable swallows the press: nothing behind it
  // gets it, and no click can follow.
  if (UiDispatch::usable(c)) {
    UiDispatch::set_pressed(c, true);
    click_eligible_ = true;
    UiDispatch::down(c, e);
  }
  Control* d = drag_control_.get();
  if (d && d->drags_at_once() && UiDispatch::usable(d)) {
    dragging_ = true;
    d->handle_begin_drag(e);
  }
}

void EventSystem::move(vec2 to) {
  last_delta_ = to - last_position_;
  last_position_ = to;
  Control* d = drag_control_.get();
  if (!d) return;
  const PointerEvent e = event_at(to);
  if (!dragging_) {
    if (distance(to, press_position_) < drag_threshold || !UiDispatch::usable(d)) return;
    dragging_ = true;
    // The drag takes over from a different control that was pressed (a
    // button inside a scroll view): it is released without a click.
    if (Control* c = press_control_.get(); c && c != d) {
      click_eligible_ = false;
      if (c->pressed()) {
        UiDispatch::set_pressed(c, false);
        if (UiDispatch::usable(c)) UiDispatch::up(c, e);
      }
    }
    d->handle_begin_drag(e);
  }
  if (UiDispatch::usable(d)) d->handle_drag(e);
}

void EventSystem::release(vec2 at) {
  if (!press_active_) return;
  const PointerEvent e = event_at(at);
  Control* c = press_control_.get();
  // A press cancelled meanwhile (the control disabled, even if enabled again)
  // has no release and no click.
  if (c && c->pressed()) {
    UiDispatch::set_pressed(c, false);
    if (UiDispatch::usable(c)) {
      UiDispatch::up(c, e);
      if (click_eligible_ && UiDispatch::usable(c)) {
        Object* hit = ui_hit_test(world(), at);
        if (hit && control_for(hit) == c) UiDispatch::click(c, e);
      }
    }
  }
  Control* d = drag_control_.get();
  const bool was_dragging = dragging_;
  reset_press();
  if (was_dragging && d && UiDispatch::live(d)) d->handle_end_drag(e);
}

void EventSystem::reset_press() {
  if (Control* c = press_control_.get()) UiDispatch::set_pressed(c, false);
  press_control_ = nullptr;
  drag_control_ = nullptr;
  press_active_ = click_eligible_ = dragging_ = false;
}

// --- free functions --------------------------------------------------------------

void install_ui(World& world) {
  auto& hooks = world.hooks().before_updates;
  for (const auto& h : hooks)
    if (h.target<UiFrameHook>()) return;
  hooks.push_back(UiFrameHook{&world});
}

EventSystem* active_event_system(World& world) {
  for (EventSystem* es : world.find_objects_of_type<EventSystem>())
    if (es->is_live()) return es;
  return nullptr;
}

Object* ui_hit_test(World& world, vec2 pixels) {
  struct Entry {
    Canvas* canvas;
    std::vector<int> order;
  };
  std::vector<Entry> canvases;
  // World-space canvases (labels over runners) live in world units, not screen pixels: the pointer
  // never lands on them.
  for (Canvas* c : world.find_objects_of_type<Canvas>())
    if (c->is_live() && !c->world_space()) canvases.push_back({c, hierarchy_order(c->object())});
  std::sort(canvases.begin(), canvases.end(), [](const Entry& a, const Entry& b) {
    if (a.canvas->sort_order != b.canvas->sort_order)
      return a.canvas->sort_order > b.canvas->sort_order;
    return a.order > b.order;
  });
  for (const Entry& e : canvases)
    if (Object* hit = hit_in(e.canvas->object(), pixels, true)) return hit;
  return nullptr;
}

Control* control_for(Object* hit) {
  for (Object* o = hit; o; o = o->parent())
    if (Control* c = first_control(o, true)) return c;
  return nullptr;
}

bool pointer_over_ui(World& world) {
  return active_event_system(world) &&
         ui_hit_test(world, world.input().pointer_position()) != nullptr;
}

bool rect_contains_screen_point(const RectTransform* rect, vec2 pixels) {
  return rect && rect->screen_rect().contains(pixels);
}

Object* find_object_by_path(World& world, std::string_view path, bool include_inactive) {
  if (Object* o = find_in_roots(world, path, true)) return o;
  return include_inactive ? find_in_roots(world, path, false) : nullptr;
}

bool ui_click(World& world, std::string_view path, std::string* why) {
  const std::string name(path);
  if (!active_event_system(world))
    return refuse(why, "UI input is blocked (no active event system): cannot click " + name);
  Object* o = find_object_by_path(world, path, true);
  if (!o) return refuse(why, "no object at " + name);
  if (!o->active_in_hierarchy()) return refuse(why, name + " is hidden");
  // The control a tap on this object would reach, but a disabled one on the
  // way is reported rather than passed over, so the message names it.
  Control* c = nullptr;
  for (Object* up = o; up && !c; up = up->parent()) c = first_control(up, false);
  if (!c || !(component_cast<Button>(c) || component_cast<TapArea>(c) || component_cast<Toggle>(c)))
    return refuse(why, name + " has no button, tap area or toggle");
  if (!c->is_live()) return refuse(why, name + ": its " + c->type_name() + " is disabled");
  if (!c->interactable())
    return refuse(why, name + ": its " + c->type_name() + " is not interactable");

  PointerEvent e;
  if (RectTransform* rt = c->rect_transform())
    e.position = e.press_position = rt->screen_rect().center();
  // Each step may change the scene (a down entry that hides the panel); the
  // next one goes only to a control that can still take it.
  const Ref<Control> ref(c);
  UiDispatch::set_pressed(c, true);
  UiDispatch::down(c, e);
  if (!ref || !ref->pressed()) return true;
  UiDispatch::set_pressed(c, false);
  if (UiDispatch::usable(c)) UiDispatch::up(c, e);
  if (ref && UiDispatch::usable(c)) UiDispatch::click(c, e);
  return true;
}

}  // namespace eng
