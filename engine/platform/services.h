// How game code reaches the platform services: four pointers the app sets up at start-up (desktop
// backends, or the recording headless ones) and owns. Nothing else lives here on purpose: each
// component asks for the one service it needs. Until the app installs its own, every pointer
// points at a quiet service that does nothing, so tools never meet a null service.
#pragma once

namespace eng {

class Ads;
class Haptics;
class Localization;
class Audio;

struct Services {
  Ads* ads = nullptr;
  Haptics* haptics = nullptr;
  Localization* localization = nullptr;
  Audio* audio = nullptr;
};

// The current services; never null members unless someone stored a null.
Services& services();
// The process-wide defaults that services() starts with: quiet ones that accept every call and do
// nothing (no ad available, no vibration, no sound). Programs install a backend's services.
Services default_services();

// Installs `s` (null members keep the current ones) and restores the previous set when it ends.
class ServicesScope {
 public:
  explicit ServicesScope(const Services& s);
  ~ServicesScope();
  ServicesScope(const ServicesScope&) = delete;
  ServicesScope& operator=(const ServicesScope&) = delete;

 private:
  Services previous_;
};

// Lets the services deliver due callbacks and advance their clocks; `unscaled_dt` in real seconds.
// Backends call it from pump(), so a provider's answer reaches the game between frames.
void update_services(float unscaled_dt);

}  // namespace eng
