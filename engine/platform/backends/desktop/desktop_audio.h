// Sound on desktop through SDL2 audio: the software mixer runs in the device's callback. Without
// an audio device the game plays silently (one warning says so) on the recording backend.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/audio.h"

namespace eng {

// The SDL2 audio backend, or the silent headless one when no device opens; `note` (when given)
// gets the reason for the fall-back.
std::unique_ptr<Audio> make_desktop_audio(std::string* note = nullptr);

}  // namespace eng
