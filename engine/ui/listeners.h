// The callback lists behind control events (a button's click, a toggle's or a
// slider's value change). Listeners are run-time only: scenes never author
// them, screens bind them in code, and rebinding is "remove all, add one".
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void add_listener(Listener fn) { listeners_.push_back(std::move(fn)); }
  void remove_all_listeners() { listeners_.clear(); }
  size_t listener_count() const { return listeners_.size(); }

  // Calls every listener in the order they were added. A listener may rebind
  // this event while it runs (screens do, on a click that re-initialises
  // them), so the calls use the list as it was when invoke began.
  void invoke(Args... args) const {
    if (listeners_.empty()) return;
    const std::vector<Listener> calls = listeners_;
    for (const Listener& fn : calls)
      if (fn) fn(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace eng
