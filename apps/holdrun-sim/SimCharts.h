// The report's charts, drawn here into an RGBA picture (lines, bars, axes, ticks, legend, and text
// in DejaVu Sans through stb_truetype) and written as PNG files:
//   winrate_per_level.png     the win rate on each level, one bar per player model, against the
//                             target win rate;
//   difficulty_season.png     the stored difficulty after each race of a season and the win rate
//                             so far, against the target win rate (seasons only);
//   race_length_per_level.png the mean race length on each level, with the middle 80 % of races;
//   cuts_per_race.png         how many races had 0, 1, 2, ... cuts of the player's runner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/holdrun-sim/SimResults.h"

namespace sim {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A picture to draw on; coordinates in pixels from the top left.
class Canvas {
 public:
  Canvas(int width, int height, Rgba background);
  int width() const { return width_; }
  int height() const { return height_; }
  // The colour at a pixel (for tests).
  Rgba At(int x, int y) const;

  // A line of `thickness` pixels with smooth edges; dashed when dash > 0 (dash and gap that long).
  void Line(float x0, float y0, float x1, float y1, float thickness, Rgba c, float dash = 0.0f);
  void FillRect(float x0, float y0, float x1, float y1, Rgba c);
  void FillCircle(float cx, float cy, float radius, Rgba c);

  enum class Align { Left, Center, Right };
  // Text with its baseline at y; `up` turns it to read from bottom to top (anchored at its
  // middle). False when no font could be read; the picture is drawn without text then.
  bool Text(const std::string& text, float x, float y, float size, Rgba c,
            Align align = Align::Left, bool up = false);
  float TextWidth(const std::string& text, float size);

  bool WritePng(const std::string& path, std::string* why) const;

 private:
  void Blend(int x, int y, Rgba c, float coverage);
  int width_;
  int height_;
  std::vector<std::uint8_t> rgba_;
};

// Writes every chart the rows have data for into `dir`, listing the files written; false with
// the reason when a file could not be written or no font could be read.
bool WriteCharts(const std::string& dir, const std::vector<RaceRow>& rows,
                 std::vector<std::string>* written, std::string* why);

}  // namespace sim
