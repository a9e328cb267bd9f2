// A call by name with an optional argument, as animation clips fire them at keyed times. The
// animation room hands one to each component of the animated object in turn (on_named_event)
// until one of them says it handled the name; game components map names to their own methods.
#pragma once

#include <string_view>

namespace eng {

struct NamedEvent {
  std::string_view name;
  bool has_int = false;  // the event was authored with an int argument
  int int_arg = 0;
  float float_arg = 0;
  std::string_view string_arg;
};

}  // namespace eng
