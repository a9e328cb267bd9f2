/*
 * Turns race rows into PNG bar and line charts, drawn in memory by a small software canvas with
 * smoothed edges. WriteCharts splits the rows into single and season races and runs the chart
 * functions in turn. Each of them groups its rows by player model, sets the value ranges in an
 * Axes, draws the frame and then the data over it, and saves the picture. Laying out the legend
 * moves the top of the plot, so nothing may be placed by Axes::Y before that has happened. Shapes
 * and text end in Canvas::Blend, which does the clipping and mixing for all of them.
 */
#include "apps/holdrun-sim/SimCharts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "engine/render/font.h"
#include "engine/render/gl_context.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace sim {

namespace fs = std::filesystem;

namespace {

// LoadFont appends the file name directly, so the trailing slash has to stay.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// `info` keeps pointers into `data`, so the bytes must stay in place, unchanged, for as long as
// the face is used.
struct Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

// Reads a face on its first use and keeps it for the life of the program. A failed attempt is
// remembered too: later calls return the same face with `ok` false and do not touch the disk
// again.
const Font& LoadFont(bool bold) {
  static Font faces[2];
  static bool tried[2] = {false, false};
  Font& f = faces[bold ? 1 : 0];
  if (!tried[bold ? 1 : 0]) {
    tried[bold ? 1 : 0] = true;
    std::ifstream in(std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"),
                     std::ios::binary);
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves `data` empty; testing that first keeps the stb calls
    // from reading a header that is not there.
    f.ok = !f.data.empty() &&
           stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0));
  }
  return f;
}

// Titles are drawn bold, everything else regular; the size says which.
constexpr float kTitleSize = 24.0f;
constexpr float kLabelSize = 17.0f;
constexpr float kTickSize = 15.0f;
constexpr float kSmallSize = 13.0f;

const Rgba kWhite{255, 255, 255, 255};
const Rgba kInk{34, 34, 34, 255};
const Rgba kMuted{110, 110, 110, 255};
const Rgba kGrid{226, 226, 226, 255};
const Rgba kTarget{60, 60, 60, 255};
const Rgba kBand{240, 244, 250, 255};
// One colour per player model, in the order the models appear.
const Rgba kPalette[] = {{31, 119, 180, 255},  {230, 120, 20, 255},  {44, 160, 44, 255},
                         {214, 39, 40, 255},   {148, 103, 189, 255}, {140, 86, 75, 255},
                         {227, 119, 194, 255}, {127, 127, 127, 255}};

// The palette repeats after its last entry: with eight colours, the ninth model (index 8) looks
// like the first.
Rgba ModelColour(size_t i) { return kPalette[i % (sizeof kPalette / sizeof kPalette[0])]; }

// Moves each channel the fraction `t` of the way to white: 31 with t = 0.15 becomes 31 + 224 *
// 0.15 = 64.6, stored as 65. The result is opaque whatever alpha `c` had.
Rgba Lighter(Rgba c, float t) {
  const auto mix = [t](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lround(v + (255.0f - v) * t));
  };
  return {mix(c.r), mix(c.g), mix(c.b), 255};
}

std::string Format(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Ticks at 1, 2, 2.5 or 5 times a power of ten, about `count` of them over [lo, hi].
std::vector<double> NiceTicks(double lo, double hi, int count, int* decimals) {
  // The floor on the span keeps log10 away from zero when `lo` and `hi` are equal.
  const double span = std::max(hi - lo, 1e-9);
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  // Takes the first round multiple that is at least the raw step. For [0, 1] and a count of 6 the
  // raw step is 0.167 and the power 0.1, so 0.1 is too small and 0.2 is chosen: six ticks from 0.0
  // to 1.0 with one decimal. The 10 at the end catches raw steps above five times the power.
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= raw) {
      step = m * power;
      break;
    }
  *decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  // A 2.5 step needs one digit more than its size suggests: 0.25 counts as one decimal by its
  // logarithm but must print with two.
  if (std::fabs(step / power - 2.5) < 1e-9) ++*decimals;
  std::vector<double> ticks;
  // The small tolerances keep a tick that lies on `lo` or `hi` from being lost to rounding in the
  // repeated additions. A value that is almost zero is stored as exactly 0, so that it cannot
  // print as "-0.0".
  for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + step * 1e-9; t += step)
    ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
  return ticks;
}

// The plot area of a chart and the value ranges it shows.
struct Axes {
  // Pixel edges within the kWidth by kHeight picture; the margins hold the tick texts and axis
  // labels. `top` is only a starting value, which LayOutLegend replaces.
  float left = 96, top = 112, right = 1160, bottom = 610;
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  // Values outside the range are not clamped and land outside the plot. The range must not be
  // empty, since it is the divisor.
  float X(double v) const {
    return left + static_cast<float>((v - x0) / (x1 - x0)) * (right - left);
  }
  // Pixel rows count downwards, so values are measured up from `bottom`: with top 112 and bottom
  // 610, 0.5 on a 0 to 1 axis is at 610 - 249 = 361.
  float Y(double v) const {
    return bottom - static_cast<float>((v - y0) / (y1 - y0)) * (bottom - top);
  }
};

struct LegendEntry {
  std::string name;
  Rgba colour;
  // Entries given only a name and a colour become bar swatches; the other kinds are drawn as a
  // short piece of line in the style the chart uses.
  enum Kind { Bar, Line, Dashed, Thin } kind = Bar;
};

constexpr int kWidth = 1200;
constexpr int kHeight = 700;

constexpr float kLegendTop = 74;
constexpr float kLegendRow = 24;

// Where the legend's entries go, row by row under the title; the plot starts below the last row.
std::vector<std::pair<float, float>> LayOutLegend(Canvas& c, Axes* a,
                                                  const std::vector<LegendEntry>& legend) {
  // The result runs parallel to `legend`, one text baseline position per entry. It depends only on
  // the legend and the left and right edges, so a second call gives the same layout.
  std::vector<std::pair<float, float>> at;
  float x = a->left, y = kLegendTop;
  for (const LegendEntry& e : legend) {
    // 30 pixels for the swatch and its gap, the same offset at which DrawFrame puts the name, and
    // 28 before the next entry.
    const float w = 30 + c.TextWidth(e.name, kLabelSize) + 28;
    // The second condition keeps an entry wider than the whole plot on the row it starts, where
    // wrapping would only leave an empty row above it.
    if (x + w > a->right && x > a->left) {
      x = a->left;
      y += kLegendRow;
    }
    at.emplace_back(x, y);
    x += w;
  }
  // One row puts the top of the plot at 74 + 38 = 112, two rows at 136. Every later Axes::Y result
  // depends on this.
  a->top = y + 38;
  return at;
}

// Title, legend, grid, y ticks and the axis labels around `a`. X ticks are the chart's own.
void DrawFrame(Canvas& c, Axes& a, const std::string& title, const std::string& subtitle,
               const std::string& xLabel, const std::string& yLabel,
               const std::vector<LegendEntry>& legend, int yTickCount = 6) {
  c.Text(title, a.left, 36, kTitleSize, kInk);
  // The subtitle follows the title on the same baseline, so its place comes from the measured
  // width of the bold text.
  c.Text(subtitle, a.left + c.TextWidth(title, kTitleSize) + 16, 36, kTickSize, kMuted);
  // The legend: rows under the title.
  const std::vector<std::pair<float, float>> at = LayOutLegend(c, &a, legend);
  for (size_t i = 0; i < legend.size(); ++i) {
    const LegendEntry& e = legend[i];
    const auto [x, y] = at[i];
    if (e.kind == LegendEntry::Bar)
      c.FillRect(x, y - 13, x + 20, y + 1, e.colour);
    else
      c.Line(x, y - 6, x + 22, y - 6, e.kind == LegendEntry::Thin ? 1.2f : 3.0f, e.colour,
             e.kind == LegendEntry::Dashed ? 5.0f : 0.0f);
    c.Text(e.name, x + 30, y, kLabelSize, kInk);
  }
  int decimals = 0;
  // Grid lines go down before any data, so bars and curves drawn after DrawFrame cover them.
  for (double t : NiceTicks(a.y0, a.y1, yTickCount, &decimals)) {
    const float py = a.Y(t);
    c.Line(a.left, py, a.right, py, 1.0f, kGrid);
    c.Text(Format(t, decimals), a.left - 10, py + 5, kTickSize, kMuted, Canvas::Align::Right);
  }
  c.Line(a.left, a.bottom, a.right, a.bottom, 1.5f, kInk);
  c.Line(a.left, a.top, a.left, a.bottom, 1.5f, kInk);
  c.Text(xLabel, (a.left + a.right) / 2, a.bottom + 58, kLabelSize, kInk, Canvas::Align::Center);
  c.Text(yLabel, 26, (a.top + a.bottom) / 2, kLabelSize, kInk, Canvas::Align::Center, true);
}

// Grouped bars: one group per category, one bar per series; NaN values are left out. Returns the
// x centre of each bar, for whiskers.
std::vector<std::vector<float>> DrawBars(Canvas& c, const Axes& a,
                                         const std::vector<std::string>& categories,
                                         const std::vector<std::vector<double>>& values,
                                         bool valueLabels, int labelDecimals) {
  // Each series must hold one value per category, because `values[s][i]` is read for all of them.
  // The lower bounds of 1 in the divisions below keep an empty chart from dividing by zero.
  const size_t n = categories.size();
  const size_t series = values.size();
  const float slot = (a.right - a.left) / static_cast<float>(std::max<size_t>(n, 1));
  // The bars of a category fill 78 % of its slot and the rest separates the groups. Ten categories
  // over 1064 pixels give slots of 106.4, groups of 83 and, with two series, bars of 41.5.
  const float group = slot * 0.78f;
  const float bar = group / static_cast<float>(std::max<size_t>(series, 1));
  std::vector<std::vector<float>> centres(series, std::vector<float>(n, 0.0f));
  // Every label when there is room, else every k-th.
  const float labelWidth = c.TextWidth("000", kTickSize) + 8;
  // How many slots one label takes up, rounded up: a label 35 pixels wide over 10-pixel slots
  // gives 4, so every fourth category is named.
  const size_t every = std::max<size_t>(1, static_cast<size_t>(std::ceil(labelWidth / slot)));
  for (size_t i = 0; i < n; ++i) {
    const float gx = a.left + slot * static_cast<float>(i) + (slot - group) / 2;
    for (size_t s = 0; s < series; ++s) {
      const double v = values[s][i];
      const float x0 = gx + bar * static_cast<float>(s);
      // Set before the NaN test, so a bar that is left out still has its centre in the result.
      centres[s][i] = x0 + bar / 2;
      if (std::isnan(v)) continue;
      // A value of 0 still shows as a sliver, so it is told apart from no races at all.
      const float top = std::min(a.Y(std::min(v, a.y1)), a.bottom - 2.0f);
      // One pixel is left free on either side, so neighbouring bars do not touch. Values above the
      // axis were cut to `y1` and end at the top of the plot.
      c.FillRect(x0 + 1, top, x0 + bar - 1, a.bottom, ModelColour(s));
      // Narrower bars would have their numbers run into each other.
      if (valueLabels && bar >= 26)
        c.Text(Format(v, labelDecimals), x0 + bar / 2, top - 5, kSmallSize, kInk,
               Canvas::Align::Center);
    }
    if (i % every == 0)
      c.Text(categories[i], a.left + slot * (static_cast<float>(i) + 0.5f), a.bottom + 24,
             kTickSize, kMuted, Canvas::Align::Center);
  }
  return centres;
}

// The target win rate across the plot; the legend names it.
void TargetLine(Canvas& c, const Axes& a, double target) {
  // Drawn after the bars or curves, so the target stays visible across them.
  const float y = a.Y(target);
  c.Line(a.left, y, a.right, y, 2.0f, kTarget, 9.0f);
}

std::string TargetName(float target) { return "TargetWinrate " + Format(target, 2); }

// What a chart was drawn from: how many races of how many models, and the bots when every race
// had the same pair.
std::string Source(const std::vector<RaceRow>& rows, bool seasons) {
  std::set<std::string> models, pairs;
  std::set<std::pair<std::string, int>> seasonKeys;
  for (const RaceRow& r : rows) {
    models.insert(r.player);
    pairs.insert(r.leftBot + " / " + r.rightBot);
    // Season numbers are counted per model: season 0 played by two models makes two seasons.
    seasonKeys.insert({r.player, r.season});
  }
  std::string text = std::to_string(rows.size()) + (seasons ? " season races" : " single races");
  if (seasons) text += " (" + std::to_string(seasonKeys.size()) + " seasons)";
  // The bots are named only if every row has the same left and right pair; the same two bots with
  // sides swapped count as another pair.
  if (pairs.size() == 1) text += ", bots " + *pairs.begin();
  return text;
}

// The models in order of first appearance, not sorted. A model's position here is its index in the
// charts' tables and also picks its colour, so both follow the order of the rows.
std::vector<std::string> Models(const std::vector<RaceRow>& rows) {
  std::vector<std::string> models;
  for (const RaceRow& r : rows)
    if (std::find(models.begin(), models.end(), r.player) == models.end())
      models.push_back(r.player);
  return models;
}

// Levels as the chart's categories: each level, or blocks of ten when there are many.
struct LevelBins {
  bool blocks = false;
  std::vector<int> keys;
  // Blocks count from level 1: levels 1 to 10 give key 0, and level 11 gives key 1, labelled
  // "11-20".
  int Key(int level) const { return blocks ? (level - 1) / 10 : level; }
  std::string Label(int key) const {
    return blocks ? std::to_string(key * 10 + 1) + "-" + std::to_string(key * 10 + 10)
                  : std::to_string(key);
  }
  // A binary search, so `keys` must be sorted and must hold the level's key. An unknown level
  // would give the place of the next key, or one past the end.
  size_t Index(int level) const {
    return static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), Key(level)) -
                               keys.begin());
  }
};

LevelBins BinLevels(const std::vector<RaceRow>& rows) {
  std::set<int> levels;
  for (const RaceRow& r : rows) levels.insert(r.level);
  LevelBins bins;
  // Decided before the first call of Key, whose result depends on it. With 24 distinct levels or
  // fewer each one stays a category of its own.
  bins.blocks = levels.size() > 24;
  // The set removes duplicates and yields the keys in the ascending order that Index relies on.
  std::set<int> keys;
  for (int l : levels) keys.insert(bins.Key(l));
  bins.keys.assign(keys.begin(), keys.end());
  return bins;
}

// The first positive target stands for all the rows. 0 means that no row has one, and the charts
// then leave out both the line and its legend entry.
float Target(const std::vector<RaceRow>& rows) {
  for (const RaceRow& r : rows)
    if (r.targetWinrate > 0.0f) return r.targetWinrate;
  return 0.0f;
}

// The path is added to `written` only once the picture is on disk, so the list never names a chart
// that failed.
bool Save(const Canvas& c, const std::string& dir, const std::string& name,
          std::vector<std::string>* written, std::string* why) {
  const std::string path = (fs::path(dir) / name).string();
  if (!c.WritePng(path, why)) return false;
  written->push_back(path);
  return true;
}

bool WinRateChart(const std::vector<RaceRow>& rows, bool seasons, const std::string& dir,
                  std::vector<std::string>* written, std::string* why) {
  const std::vector<std::string> models = Models(rows);
  const LevelBins bins = BinLevels(rows);
  std::vector<std::vector<double>> wins(models.size(), std::vector<double>(bins.keys.size(), 0));
  // Copied while `wins` still holds only zeros, which gives it the same shape.
  std::vector<std::vector<double>> races = wins;
  for (const RaceRow& r : rows) {
    const size_t m =
        static_cast<size_t>(std::find(models.begin(), models.end(), r.player) - models.begin());
    const size_t i = bins.Index(r.level);
    races[m][i] += 1;
    // Any outcome other than "win" counts as a race the player did not win.
    wins[m][i] += r.outcome == "win" ? 1 : 0;
  }
  // Turns the counts into shares. A model without races at a level gets NaN, which DrawBars skips;
  // a 0 would be drawn as a sliver and read as races that were all lost.
  for (size_t m = 0; m < models.size(); ++m)
    for (size_t i = 0; i < bins.keys.size(); ++i)
      wins[m][i] = races[m][i] > 0 ? wins[m][i] / races[m][i] : std::nan("");
  Canvas c(kWidth, kHeight, kWhite);
  Axes a;
  a.y1 = 1.0;
  std::vector<LegendEntry> legend;
  for (size_t m = 0; m < models.size(); ++m) legend.push_back({models[m], ModelColour(m)});
  const float target = Target(rows);
  if (target > 0.0f) legend.push_back({TargetName(target), kTarget, LegendEntry::Dashed});
  DrawFrame(c, a, "Win rate per level", Source(rows, seasons), bins.blocks ? "levels" : "level",
            "share of races the player won", legend);
  std::vector<std::string> labels;
  for (int k : bins.keys) labels.push_back(bins.Label(k));
  // Up to 40 bars in all ask for a number on top, and DrawBars still drops the numbers if the bars
  // are too narrow.
  DrawBars(c, a, labels, wins, models.size() * labels.size() <= 40, 2);
  if (target > 0.0f) TargetLine(c, a, target);
  return Save(c, dir, "winrate_per_level.png", written, why);
}

bool DifficultyChart(const std::vector<RaceRow>& rows, const std::string& dir,
                     std::vector<std::string>* written, std::string* why) {
  // Pointers into `rows`, which outlives them here, so no row is copied.
  std::vector<const RaceRow*> seasonRows;
  for (const RaceRow& r : rows)
    if (r.season >= 0) seasonRows.push_back(&r);
  // Nothing to draw is not a failure: returning true without a file lets WriteCharts go on to its
  // other charts.
  if (seasonRows.empty()) return true;
  std::vector<std::string> models;
  for (const RaceRow* r : seasonRows)
    if (std::find(models.begin(), models.end(), r->player) == models.end())
      models.push_back(r->player);
  int length = 0;
  // `race` counts from 0, so the longest season has its highest index plus one races. The index is
  // used directly in `sums` and must not be negative.
  for (const RaceRow* r : seasonRows) length = std::max(length, r->race + 1);
  // Per model and race: the sum over its seasons of the difficulty and the win rate, and how many.
  struct Sum {
    double difficulty = 0, rate = 0;
    int n = 0;
    int opening = 0;  // of them in the opening sequence
  };
  std::vector<std::vector<Sum>> sums(models.size(), std::vector<Sum>(static_cast<size_t>(length)));
  std::vector<std::set<int>> seasons(models.size());
  for (const RaceRow* r : seasonRows) {
    const size_t m =
        static_cast<size_t>(std::find(models.begin(), models.end(), r->player) - models.begin());
    Sum& s = sums[m][static_cast<size_t>(r->race)];
    s.difficulty += r->difficultyAfter;
    const int games = r->wins + r->losses;
    // The rate comes from the win and loss totals in the row, so 3 wins and 1 loss give 0.75. A
    // row with no games yet counts as 1.0, which also avoids dividing by zero.
    s.rate += games > 0 ? static_cast<double>(r->wins) / games : 1.0;
    ++s.n;
    s.opening += r->sequence >= 0 ? 1 : 0;
    seasons[m].insert(r->season);
  }
  Canvas c(kWidth, kHeight, kWhite);
  Axes a;
  a.x0 = 0;
  // Race index i covers the stretch from i to i + 1, so its point sits at i + 0.5 and the race
  // shown as number v at v - 0.5.
  a.x1 = length;
  a.y1 = 1.0;
  std::vector<LegendEntry> legend;
  for (size_t m = 0; m < models.size(); ++m) {
    const std::string many =
        seasons[m].size() > 1 ? " (mean of " + std::to_string(seasons[m].size()) + " seasons)" : "";
    legend.push_back({models[m] + ": botDifficulty" + many, ModelColour(m), LegendEntry::Line});
    legend.push_back(
        {models[m] + ": win rate so far", Lighter(ModelColour(m), 0.15f), LegendEntry::Dashed});
  }
  const float target = Target(rows);
  if (target > 0.0f) legend.push_back({TargetName(target), kTarget, LegendEntry::Dashed});
  legend.push_back({"thin: opening sequence (fixed bot pairs, each race from StartDifficulty)",
                    kMuted, LegendEntry::Thin});
  // The second half of the season, where the win rate is judged.
  LayOutLegend(c, &a, legend);
  // Needs the final `top`, hence the layout call just before. It is painted ahead of DrawFrame so
  // that the grid and axes stay visible on it; DrawFrame repeats the layout with the same result.
  // For 60 races the band starts at 30.
  c.FillRect(a.X(length / 2.0), a.top, a.right, a.bottom, kBand);
  DrawFrame(c, a, "Difficulty over a season", Source(rows, true), "race of the season",
            "stored difficulty / win rate", legend);
  int decimals = 0;
  // Starts at 1 because the axis shows race numbers, not indices; ticks are rounded since there
  // are only whole races.
  for (double t : NiceTicks(1, length, 10, &decimals)) {
    const double v = std::round(t);
    c.Line(a.X(v - 0.5), a.bottom, a.X(v - 0.5), a.bottom + 6, 1.5f, kInk);
    c.Text(Format(v, 0), a.X(v - 0.5), a.bottom + 24, kTickSize, kMuted, Canvas::Align::Center);
  }
  c.Text("second half", a.right - 8, a.top + 20, kSmallSize, kMuted, Canvas::Align::Right);
  for (size_t m = 0; m < models.size(); ++m) {
    float px = 0, pd = 0, pr = 0;
    bool first = true;
    for (int i = 0; i < length; ++i) {
      const Sum& s = sums[m][static_cast<size_t>(i)];
      // Skipping a race that no season of this model has joins the points on either side with one
      // straight piece.
      if (s.n == 0) continue;
      const float x = a.X(i + 0.5);
      const float d = a.Y(s.difficulty / s.n), r = a.Y(s.rate / s.n);
      // The first point has nothing to connect to; it only sets the previous position.
      if (!first) {
        c.Line(px, pr, x, r, 2.0f, Lighter(ModelColour(m), 0.15f), 6.0f);
        // The piece that ends at this race is thin when more than half of the seasons were in the
        // opening sequence there: 3 of 4 gives 6 > 4 and is thin, 2 of 4 is not. Drawn after the
        // win rate, so the difficulty lies on top.
        c.Line(px, pd, x, d, 2 * s.opening > s.n ? 1.2f : 3.0f, ModelColour(m));
      }
      px = x;
      pd = d;
      pr = r;
      first = false;
    }
  }
  if (target > 0.0f) TargetLine(c, a, target);
  return Save(c, dir, "difficulty_season.png", written, why);
}

bool RaceLengthChart(const std::vector<RaceRow>& rows, bool seasons, const std::string& dir,
                     std::vector<std::string>* written, std::string* why) {
  const std::vector<std::string> models = Models(rows);
  const LevelBins bins = BinLevels(rows);
  std::vector<std::vector<std::vector<double>>> times(
      models.size(), std::vector<std::vector<double>>(bins.keys.size()));
  // Starting at 1 keeps the axis from collapsing when no race has a usable time.
  double top = 1.0;
  for (const RaceRow& r : rows) {
    // A negative time is left out of the mean, the whiskers and the axis range.
    if (r.raceTime < 0.0) continue;
    const size_t m =
        static_cast<size_t>(std::find(models.begin(), models.end(), r.player) - models.begin());
    times[m][bins.Index(r.level)].push_back(r.raceTime);
    top = std::max(top, r.raceTime);
  }
  // NaN stays where a model has no timed race, and DrawBars leaves that bar out.
  std::vector<std::vector<double>> mean(models.size(),
                                        std::vector<double>(bins.keys.size(), std::nan("")));
  for (size_t m = 0; m < models.size(); ++m)
    for (size_t i = 0; i < bins.keys.size(); ++i) {
      std::vector<double>& t = times[m][i];
      if (t.empty()) continue;
      // Sorted in place, because the whiskers further down read their quantiles from these same
      // vectors by position.
      std::sort(t.begin(), t.end());
      double sum = 0;
      for (double v : t) sum += v;
      mean[m][i] = sum / static_cast<double>(t.size());
    }
  Canvas c(kWidth, kHeight, kWhite);
  Axes a;
  int decimals = 0;
  const std::vector<double> ticks = NiceTicks(0, top * 1.08, 6, &decimals);
  // Leaves 8 % of room above the longest race. With a longest race of 50 s the limit is 54 and the
  // ticks end at 50, so the axis ends at 54; the last tick is used only when it reaches the limit.
  a.y1 = ticks.back() >= top * 1.08 ? ticks.back() : top * 1.08;
  std::vector<LegendEntry> legend;
  for (size_t m = 0; m < models.size(); ++m) legend.push_back({models[m], ModelColour(m)});
  legend.push_back({"middle 80 % of races", kInk, LegendEntry::Line});
  DrawFrame(c, a, "Race length per level", Source(rows, seasons), bins.blocks ? "levels" : "level",
            "seconds from the start to the first finisher", legend);
  std::vector<std::string> labels;
  for (int k : bins.keys) labels.push_back(bins.Label(k));
  const auto centres = DrawBars(c, a, labels, mean, false, 0);
  for (size_t m = 0; m < models.size(); ++m)
    for (size_t i = 0; i < bins.keys.size(); ++i) {
      const std::vector<double>& t = times[m][i];
      // A spread needs at least two races; with fewer, only the bar is shown.
      if (t.size() < 2) continue;
      // Picks the nearest actual race time without interpolating: among 11 times, 0.1 gives index
      // 1 and 0.9 gives index 9.
      const auto at = [&t](double q) {
        return t[static_cast<size_t>(std::lround(q * static_cast<double>(t.size() - 1)))];
      };
      const float x = centres[m][i];
      const float lo = a.Y(at(0.1)), hi = a.Y(at(0.9));
      c.Line(x, lo, x, hi, 1.5f, kInk);
      c.Line(x - 4, lo, x + 4, lo, 1.5f, kInk);
      c.Line(x - 4, hi, x + 4, hi, 1.5f, kInk);
    }
  return Save(c, dir, "race_length_per_level.png", written, why);
}

bool CutsChart(const std::vector<RaceRow>& rows, bool seasons, const std::string& dir,
               std::vector<std::string>* written, std::string* why) {
  const std::vector<std::string> models = Models(rows);
  // The last bar gathers races with this many cuts or more and is labelled "8+". If no race gets
  // that far, the axis ends at the highest count that occurs.
  constexpr int kMostShown = 8;
  int most = 0;
  for (const RaceRow& r : rows) most = std::max(most, std::min(r.playerCuts, kMostShown));
  const size_t bins = static_cast<size_t>(most + 1);
  std::vector<std::vector<double>> share(models.size(), std::vector<double>(bins, 0));
  std::vector<double> count(models.size(), 0), mean(models.size(), 0);
  for (const RaceRow& r : rows) {
    const size_t m =
        static_cast<size_t>(std::find(models.begin(), models.end(), r.player) - models.begin());
    share[m][static_cast<size_t>(std::min(r.playerCuts, kMostShown))] += 1;
    count[m] += 1;
    // Sums the uncapped count, so the mean in the legend is not pulled down by the gathered last
    // bar.
    mean[m] += r.playerCuts;
  }
  double top = 0.0;
  for (size_t m = 0; m < models.size(); ++m)
    for (double& v : share[m]) {
      v = count[m] > 0 ? v / count[m] : 0.0;
      top = std::max(top, v);
    }
  Canvas c(kWidth, kHeight, kWhite);
  Axes a;
  // Rounds up to a tenth with at least 0.05 to spare: a highest share of 0.42 gives an axis to
  // 0.5, and 0.47 gives 0.6. It stops at 1.0, as a share cannot be larger.
  a.y1 = std::min(1.0, std::ceil(top * 10.0 + 0.5) / 10.0);
  std::vector<LegendEntry> legend;
  for (size_t m = 0; m < models.size(); ++m)
    legend.push_back(
        {models[m] + " (mean " + Format(count[m] > 0 ? mean[m] / count[m] : 0, 2) + ")",
         ModelColour(m)});
  DrawFrame(c, a, "Cuts of the player's runner per race", Source(rows, seasons), "cuts in the race",
            "share of races", legend);
  std::vector<std::string> labels;
  for (size_t i = 0; i < bins; ++i)
    labels.push_back(static_cast<int>(i) == kMostShown ? std::to_string(kMostShown) + "+"
                                                       : std::to_string(i));
  DrawBars(c, a, labels, share, true, 2);
  return Save(c, dir, "cuts_per_race.png", written, why);
}

}  // namespace

// Pixels are stored row by row from the top, four bytes each in the order red, green, blue, alpha.
Canvas::Canvas(int width, int height, Rgba background)
    : width_(width), height_(height), rgba_(static_cast<size_t>(width * height) * 4) {
  for (size_t i = 0; i < rgba_.size(); i += 4) {
    rgba_[i] = background.r;
    rgba_[i + 1] = background.g;
    rgba_[i + 2] = background.b;
    rgba_[i + 3] = background.a;
  }
}

// Unlike Blend, this does not check the position: `x` and `y` must lie inside the picture.
Rgba Canvas::At(int x, int y) const {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]};
}

// Mixes a colour into one pixel by its covered share times its alpha. Positions outside the
// picture are ignored, which lets the drawing methods run past the edges.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f) return;
  const float k = std::min(coverage, 1.0f) * static_cast<float>(c.a) / 255.0f;
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  const auto mix = [k](std::uint8_t dst, std::uint8_t src) {
    // The bytes are widened to int before the subtraction, so going darker works: 255 towards 34
    // at k = 0.5 is 255 - 110.5 = 144.5, stored as 145.
    return static_cast<std::uint8_t>(std::lround(dst + (src - dst) * k));
  };
  rgba_[i] = mix(rgba_[i], c.r);
  rgba_[i + 1] = mix(rgba_[i + 1], c.g);
  rgba_[i + 2] = mix(rgba_[i + 2], c.b);
  rgba_[i + 3] = 255;
}

void Canvas::Line(float x0, float y0, float x1, float y1, float thickness, Rgba c, float dash) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A line no longer than one dash is drawn solid. The last dash is cut at the end of the line.
  if (dash > 0.0f && length > dash) {
    // Dashes of `dash` pixels with gaps as long, each drawn as a line of its own.
    for (float s = 0.0f; s < length; s += 2.0f * dash) {
      const float e = std::min(length, s + dash);
      Line(x0 + dx * s / length, y0 + dy * s / length, x0 + dx * e / length, y0 + dy * e / length,
           thickness, c);
    }
    return;
  }
  const float half = thickness / 2.0f;
  // The box around the segment, widened by half the thickness and one more pixel, so that the
  // smoothed edge is not cut off.
  const int xa = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
  const int xb = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
  const int ya = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
  const int yb = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
  // Keeps the division below defined for a line of no length, which then comes out as a dot.
  const float ll = std::max(length * length, 1e-6f);
  for (int y = std::max(ya, 0); y <= std::min(yb, height_ - 1); ++y)
    for (int x = std::max(xa, 0); x <= std::min(xb, width_ - 1); ++x) {
      // Distance from the pixel's centre to the segment; the edge is smoothed over one pixel.
      const float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
      // The nearest point on the segment as a fraction of its length. Clamping it to the ends
      // gives the line round caps.
      const float t = std::clamp((px * dx + py * dy) / ll, 0.0f, 1.0f);
      const float ex = px - t * dx, ey = py - t * dy;
      const float d = std::sqrt(ex * ex + ey * ey);
      // For a thickness of 3 a pixel is fully covered up to 1 pixel from the middle and not at all
      // from 2 pixels on.
      Blend(x, y, c, std::clamp(half + 0.5f - d, 0.0f, 1.0f));
    }
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba c) {
  // The corners may come in any order; without the swaps the loops below would find nothing to
  // fill.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  for (int y = std::max(0, static_cast<int>(std::floor(y0)));
       y < std::min(height_, static_cast<int>(std::ceil(y1))); ++y)
    for (int x = std::max(0, static_cast<int>(std::floor(x0)));
         x < std::min(width_, static_cast<int>(std::ceil(x1))); ++x) {
      // Partly covered edge pixels get the share they are covered by.
      const float cx =
          std::min(x1, static_cast<float>(x) + 1) - std::max(x0, static_cast<float>(x));
      const float cy =
          std::min(y1, static_cast<float>(y) + 1) - std::max(y0, static_cast<float>(y));
      // The covered width times the covered height: a left edge at 10.25 gives column 10 a share
      // of 0.75.
      Blend(x, y, c, cx * cy);
    }
}

void Canvas::FillCircle(float cx, float cy, float radius, Rgba c) {
  // The loops are not limited to the picture; Blend drops what falls outside.
  for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
    for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      Blend(x, y, c, std::clamp(radius + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f));
    }
}

float Canvas::TextWidth(const std::string& text, float size) {
  // Must choose the face by the same rule as Text, or measured and drawn widths would differ.
  const Font& f = LoadFont(size >= kTitleSize);
  if (!f.ok) return 0.0f;
  const float scale = stbtt_ScaleForPixelHeight(&f.info, size);
  const std::u32string cps = eng::decode_utf8(text);
  float w = 0.0f;
  for (size_t i = 0; i < cps.size(); ++i) {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f.info, static_cast<int>(cps[i]), &advance, &lsb);
    w += static_cast<float>(advance) * scale;
    // Kerning applies between two neighbours, so the last character has none. Text moves its pen
    // by the same sums.
    if (i + 1 < cps.size())
      w += static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(cps[i]),
                                                            static_cast<int>(cps[i + 1]))) *
           scale;
  }
  return w;
}

// `y` is the baseline of flat text. `align` places only flat text; turned text is always centred
// on the point. Returns false, with nothing drawn, when the face could not be loaded.
bool Canvas::Text(const std::string& text, float x, float y, float size, Rgba c, Align align,
                  bool up) {
  const Font& f = LoadFont(size >= kTitleSize);
  if (!f.ok) return false;
  const float scale = stbtt_ScaleForPixelHeight(&f.info, size);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
  const float width = TextWidth(text, size);
  // The text is laid out into a coverage picture first, then put down flat or turned.
  const int w = static_cast<int>(std::ceil(width)) + 4;
  // `descent` is negative below the baseline, so the difference is the full height. The 4 extra
  // pixels give a margin of 2 on each side, matched by the start of `pen` and the 2 in `baseline`.
  const int h = static_cast<int>(std::ceil((ascent - descent) * scale)) + 4;
  const float baseline = static_cast<float>(ascent) * scale + 2;
  std::vector<float> cover(static_cast<size_t>(w * h), 0.0f);
  const std::u32string cps = eng::decode_utf8(text);
  float pen = 2.0f;
  for (size_t i = 0; i < cps.size(); ++i) {
    const int cp = static_cast<int>(cps[i]);
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f.info, cp, &advance, &lsb);
    int gw = 0, gh = 0, xoff = 0, yoff = 0;
    // The fraction of the pen position goes into the rasteriser and the whole part into `ox`, so
    // spacing is not rounded per letter: a pen at 12.6 draws from column 12 with a shift of 0.6.
    const float shift = pen - std::floor(pen);
    unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(&f.info, scale, scale, shift, 0.0f, cp,
                                                             &gw, &gh, &xoff, &yoff);
    const int ox = static_cast<int>(std::floor(pen)) + xoff;
    // `yoff` is measured from the baseline to the top of the bitmap and is negative for the parts
    // above it.
    const int oy = static_cast<int>(std::lround(baseline)) + yoff;
    for (int gy = 0; gy < gh; ++gy)
      for (int gx = 0; gx < gw; ++gx) {
        const int tx = ox + gx, ty = oy + gy;
        if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
        float& cell = cover[static_cast<size_t>(ty * w + tx)];
        // Coverage adds up where neighbouring glyphs overlap, capped at full. The colour is then
        // blended once per pixel, so a translucent one does not darken at the overlaps.
        cell = std::min(1.0f, cell + bitmap[gy * gw + gx] / 255.0f);
      }
    // A character without an outline, such as a space, may come without a bitmap; it still moves
    // the pen.
    if (bitmap) stbtt_FreeBitmap(bitmap, nullptr);
    pen += static_cast<float>(advance) * scale;
    if (i + 1 < cps.size())
      pen += static_cast<float>(
                 stbtt_GetCodepointKernAdvance(&f.info, cp, static_cast<int>(cps[i + 1]))) *
             scale;
  }
  if (!up) {
    // Takes off the margin in the coverage picture, so the text itself starts at `x`.
    float left = x - 2.0f;
    if (align == Align::Center) left -= width / 2;
    if (align == Align::Right) left -= width;
    const int ox = static_cast<int>(std::lround(left));
    const int oy = static_cast<int>(std::lround(y - baseline));
    for (int ty = 0; ty < h; ++ty)
      for (int tx = 0; tx < w; ++tx)
        Blend(ox + tx, oy + ty, c, cover[static_cast<size_t>(ty * w + tx)]);
    return true;
  }
  // Turned a quarter to the left, centred on (x, y): the text's right goes up the picture.
  const int ox = static_cast<int>(std::lround(x - h / 2.0f));
  // Columns of the coverage picture run upwards from this row and its rows run to the right.
  const int oy = static_cast<int>(std::lround(y + w / 2.0f));
  for (int ty = 0; ty < h; ++ty)
    for (int tx = 0; tx < w; ++tx)
      Blend(ox + ty, oy - tx, c, cover[static_cast<size_t>(ty * w + tx)]);
  return true;
}

bool Canvas::WritePng(const std::string& path, std::string* why) const {
  return eng::write_png(path, width_, height_, rgba_, why);
}

// Stops at the first chart that fails and returns false; charts saved before that stay on disk and
// in `written`, which is added to and not cleared.
bool WriteCharts(const std::string& dir, const std::vector<RaceRow>& rows,
                 std::vector<std::string>* written, std::string* why) {
  // Checked before anything is drawn, because Text only returns false without a face and the chart
  // functions do not look at that: the charts would be saved with no words on them.
  if (!LoadFont(false).ok || !LoadFont(true).ok) {
    *why = std::string("cannot read DejaVu Sans from ") + kFontDir +
           " (Debian's fonts-dejavu-core has it)";
    return false;
  }
  if (rows.empty()) {
    *why = "no races to chart";
    return false;
  }
  // The level charts show the single races when there are any (a sweep, perhaps beside a season
  // given with --compare), else the seasons' races; the difficulty chart shows the seasons.
  std::vector<RaceRow> single, season;
  // A negative season number marks a single race.
  for (const RaceRow& r : rows) (r.season < 0 ? single : season).push_back(r);
  const bool fromSeasons = single.empty();
  const std::vector<RaceRow>& levels = fromSeasons ? season : single;
  // `season` may be empty here, in which case the difficulty chart is skipped and counts as done.
  return WinRateChart(levels, fromSeasons, dir, written, why) &&
         DifficultyChart(season, dir, written, why) &&
         RaceLengthChart(levels, fromSeasons, dir, written, why) &&
         CutsChart(levels, fromSeasons, dir, written, why);
}

}  // namespace sim
