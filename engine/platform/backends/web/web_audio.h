// Sound in the browser: the software mixer, pulled by a Web Audio processing node on the page's
// main thread. The audio context is made at once (so the mixer knows the output rate) and starts
// on the player's first touch, click or key, as browsers allow; it pauses while the page is
// hidden. Without Web Audio the game plays silently on the recording backend.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/audio.h"

namespace eng {

std::unique_ptr<Audio> make_web_audio(std::string* note = nullptr);

}  // namespace eng
