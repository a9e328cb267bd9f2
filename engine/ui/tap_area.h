// A bare pointer-event target: a list of entries, each a pointer event kind
// and a callback. Screens use it for "tap anywhere on the panel" and for
// press/release feedback; it has no interactable flag and no look.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/control.h"

namespace eng {

enum class TapEvent { PointerDown, PointerUp, PointerClick };

class TapArea : public Control {
  ENG_COMPONENT(TapArea)
 public:
  struct Entry {
    TapEvent kind = TapEvent::PointerClick;
    std::function<void()> callback;
  };

  void clear_entries() { entries_.clear(); }
  void add_entry(TapEvent kind, std::function<void()> callback) {
    entries_.push_back({kind, std::move(callback)});
  }
  const std::vector<Entry>& entries() const { return entries_; }

  // Calls every entry of that kind, in the order they were added.
  void fire(TapEvent kind);

 protected:
  void handle_down(const PointerEvent&) override { fire(TapEvent::PointerDown); }
  void handle_up(const PointerEvent&) override { fire(TapEvent::PointerUp); }
  void handle_click(const PointerEvent&) override { fire(TapEvent::PointerClick); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace eng
