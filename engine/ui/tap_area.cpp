// Tap area entries.
#include "engine/ui/tap_area.h"

namespace eng {

void TapArea::fire(TapEvent kind) {
  // A callback may rebind this tap area (a screen re-initialising itself);
  // the entries as they were when the event arrived are the ones that run.
  const std::vector<Entry> calls = entries_;
  for (const Entry& e : calls)
    if (e.kind == kind && e.callback) e.callback();
}

}  // namespace eng
