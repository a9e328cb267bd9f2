// The current services, starting with the quiet defaults of quiet_services.cpp.
#include "engine/platform/services.h"

#include "engine/platform/ads.h"
#include "engine/platform/audio.h"

namespace eng {

Services& services() {
  // Built on the first call, so it is ready even for code that runs during static initialization.
  static Services current = default_services();
  return current;
}

ServicesScope::ServicesScope(const Services& s) : previous_(services()) {
  Services& cur = services();
  if (s.ads) cur.ads = s.ads;
  if (s.haptics) cur.haptics = s.haptics;
  if (s.localization) cur.localization = s.localization;
  if (s.audio) cur.audio = s.audio;
}

// Puts back all four pointers, including any changed directly meanwhile, so nested scopes must end
// in reverse order.
ServicesScope::~ServicesScope() { services() = previous_; }

void update_services(float unscaled_dt) {
  Services& s = services();
  if (s.ads) s.ads->update(unscaled_dt);
  if (s.audio) s.audio->update(unscaled_dt);
}

}  // namespace eng
