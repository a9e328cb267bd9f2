// Smooth 2-D gradient noise for the terrain heights around the track. Deterministic: the same input
// gives the same output in every run and build.
#pragma once

namespace eng {

// Gradient noise at (x, y), in [0, 1] and mostly well inside it; exactly 0.5 at integer lattice
// points. The pattern repeats every 256 units on each axis.
float perlin(float x, float y);

}  // namespace eng
