// Pointer, touch and key state for the current frame. Backends and input
// scripts queue events; the world applies them at the start of each frame, so
// "pressed this frame" holds for exactly one frame. Positions are pixels with
// the origin at the bottom left of the screen.
//
// An overlay drawn over the game (the developer panel) may take input for
// itself: a press it captures is hidden from the game until its release, and
// keys it captures are hidden for the frame. The overlay reads what really
// happened through the raw_ accessors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace eng {

// The keys the game and the developer panel's text fields read. New keys go before Count, so the
// names input scripts use keep their meaning.
enum class Key {
  Space,
  F,
  P,
  T,
  Y,
  Escape,
  Enter,
  Left,
  Right,
  Up,
  Down,
  Backspace,
  Delete,
  Home,
  End,
  Tab,
  F1,
  Count
};

// "Space", "F", ... as written in input scripts; Key::Count when unknown.
Key key_from_name(std::string_view name);
const char* key_name(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;
  vec2 position{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // The primary pointer: the first finger or the left mouse button. A press an overlay captured
  // reads as no press at all, from the press to its release.
  bool pointer_held() const { return held_ && !captured_; }
  bool pointer_pressed() const { return pressed_ && !captured_; }
  bool pointer_released() const { return released_ && !captured_; }
  vec2 pointer_position() const { return position_; }
  vec2 press_position() const { return press_position_; }
  const std::vector<Touch>& touches() const { return captured_ ? no_touches_ : touches_; }

  bool key_held(Key k) const { return !keys_captured_ && keys_[idx(k)].held; }
  bool key_down(Key k) const { return !keys_captured_ && keys_[idx(k)].down; }
  bool key_up(Key k) const { return !keys_captured_ && keys_[idx(k)].up; }
  // UTF-8 text typed since the last frame (the desktop's text input; empty elsewhere).
  const std::string& text() const { return text_; }

  // --- overlays ------------------------------------------------------------
  // Takes the press of this frame (or the one still held) for the overlay: the game sees the
  // pointer up until the release. Nothing happens while the pointer is up.
  void capture_pointer() {
    if (held_ || pressed_) captured_ = true;
  }
  bool pointer_captured() const { return captured_; }
  // Hides the keys and the typed text from the game for this frame (a text field has the focus).
  void capture_keys() { keys_captured_ = true; }
  bool keys_captured() const { return keys_captured_; }
  // The pointer and keys as they are, captured or not.
  bool raw_pointer_held() const { return held_; }
  bool raw_pointer_pressed() const { return pressed_; }
  bool raw_pointer_released() const { return released_; }
  bool raw_key_held(Key k) const { return keys_[idx(k)].held; }
  bool raw_key_down(Key k) const { return keys_[idx(k)].down; }

  int screen_width() const { return screen_w_; }
  int screen_height() const { return screen_h_; }
  void set_screen_size(int w, int h) {
    screen_w_ = w;
    screen_h_ = h;
  }

  // Feeding, from a backend or an input script; applied at the next frame.
  void queue_pointer_down(vec2 pos) { queue_.push_back({EventKind::Down, pos, Key::Count}); }
  void queue_pointer_up(vec2 pos) { queue_.push_back({EventKind::Up, pos, Key::Count}); }
  void queue_pointer_up() { queue_.push_back({EventKind::UpHere, {}, Key::Count}); }
  void queue_pointer_move(vec2 pos) { queue_.push_back({EventKind::Move, pos, Key::Count}); }
  void queue_key(Key k, bool down) {
    queue_.push_back({down ? EventKind::KeyDown : EventKind::KeyUp, {}, k});
  }
  void queue_text(std::string_view utf8) { queued_text_ += utf8; }

  // Called by the world at the start of a frame.
  void begin_frame();

 private:
  enum class EventKind { Down, Up, UpHere, Move, KeyDown, KeyUp };
  struct Event {
    EventKind kind;
    vec2 pos;
    Key key;
  };
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  static size_t idx(Key k) { return static_cast<size_t>(k); }

  bool held_ = false, pressed_ = false, released_ = false;
  vec2 position_{0.0f};
  vec2 press_position_{0.0f};
  std::vector<Touch> touches_;
  std::vector<Touch> no_touches_;
  std::array<KeyState, static_cast<size_t>(Key::Count) + 1> keys_{};
  std::vector<Event> queue_;
  std::string text_, queued_text_;
  bool captured_ = false;
  bool keys_captured_ = false;
  int screen_w_ = 1080;
  int screen_h_ = 2340;
};

}  // namespace eng
