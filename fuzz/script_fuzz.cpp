// Input scripts: any bytes, checked as a --script file is. Checking never crashes and always says
// why it refuses; a script it passes reads back line by line, as the game feeds it, with the same
// number of lines, in time order and with coordinates in range, and feeds into a world.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/input_script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::set_log_to_stderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::InputScript script;
  std::string error;
  const bool ok = script.parse(text, "fuzz.txt", &error);
  if (!ok && error.rfind("fuzz.txt:", 0) != 0) std::abort();

  std::istringstream in(text);
  eng::ScriptReader reader(in, "fuzz.txt");
  eng::ScriptLine line;
  std::string why;
  size_t lines = 0, bad = 0;
  int64_t last = 0;
  for (eng::ScriptReader::Result r;
       (r = reader.next(&line, &why)) != eng::ScriptReader::Result::End;) {
    if (r == eng::ScriptReader::Result::Bad) {
      if (why.rfind("fuzz.txt:", 0) != 0) std::abort();
      ++bad;
      continue;
    }
    ++lines;
    if (line.line <= last) std::abort();
    last = line.line;
    if (!line.by_frame && !(std::isfinite(line.time) && line.time >= 0.0)) std::abort();
    if (!(line.x >= 0.0f && line.x <= 1.0f && line.y >= 0.0f && line.y <= 1.0f)) std::abort();
  }
  if (ok != (bad == 0) || (ok && lines != script.line_count())) std::abort();

  if (ok) {
    eng::World world;
    // Seconds lines all come due at once; frame lines past the first stay waiting.
    script.apply(world, 1e30f);
    script.apply(world, 1e30f);
  }
  return 0;
}
