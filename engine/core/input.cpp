// Applies the queued input events at the start of a frame.
#include "engine/core/input.h"

#include <cstring>

namespace eng {

namespace {
constexpr const char* kKeyNames[] = {"Space",  "F",    "P",     "T",   "Y",    "Escape",
                                     "Enter",  "Left", "Right", "Up",  "Down", "Backspace",
                                     "Delete", "Home", "End",   "Tab", "F1"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));
}  // namespace

Key key_from_name(std::string_view name) {
  for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return Key::Count;
}

const char* key_name(Key key) {
  return key == Key::Count ? "?" : kKeyNames[static_cast<size_t>(key)];
}

void Input::begin_frame() {
  // A captured press ends with the frame after its release; key captures last one frame.
  if (captured_ && !held_) captured_ = false;
  keys_captured_ = false;
  text_.swap(queued_text_);
  queued_text_.clear();
  pressed_ = released_ = false;
  for (auto& k : keys_) k.down = k.up = false;
  // Last frame's ended touch is gone; the rest are stationary until moved.
  if (!touches_.empty() && touches_[0].phase == TouchPhase::Ended) touches_.clear();
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;

  for (const Event& e : queue_) {
    switch (e.kind) {
      case EventKind::Down:
        position_ = press_position_ = e.pos;
        if (!held_) pressed_ = true;
        held_ = true;
        touches_.assign(1, Touch{0, e.pos, TouchPhase::Began});
        break;
      case EventKind::Up:
      case EventKind::UpHere:
        if (e.kind == EventKind::Up) position_ = e.pos;
        if (held_) released_ = true;
        held_ = false;
        if (!touches_.empty()) {
          touches_[0].position = position_;
          touches_[0].phase = TouchPhase::Ended;
        }
        break;
      case EventKind::Move:
        position_ = e.pos;
        if (!touches_.empty() && touches_[0].phase != TouchPhase::Ended) {
          touches_[0].position = e.pos;
          if (touches_[0].phase != TouchPhase::Began) touches_[0].phase = TouchPhase::Moved;
        }
        break;
      case EventKind::KeyDown: {
        KeyState& k = keys_[idx(e.key)];
        if (!k.held) k.down = true;
        k.held = true;
        break;
      }
      case EventKind::KeyUp: {
        KeyState& k = keys_[idx(e.key)];
        if (k.held) k.up = true;
        k.held = false;
        break;
      }
    }
  }
  queue_.clear();
  // Released and pressed again within the frame: the capture was the old press's; the overlay
  // decides about the new one.
  if (captured_ && released_ && pressed_ && held_) captured_ = false;
}

}  // namespace eng
